#pragma once

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace kr471::test {

// A word of a PDF page as pdftotext places it, in millimetres from the sheet's top-left corner.
struct PdfWord {
    int Page = 0; // 0-based
    QString Text;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct PdfText {
    int Pages = 0;
    double Width = 0, Height = 0; // of the first page, mm
    QList<PdfWord> Words;

    QList<PdfWord> OnPage(int page) const {
        QList<PdfWord> out;
        for (const PdfWord& w : Words)
            if (w.Page == page)
                out.append(w);
        return out;
    }
    // The first word of that text on the page; a test that does not find it fails.
    PdfWord Find(int page, const QString& text) const {
        for (const PdfWord& w : Words)
            if (w.Page == page && w.Text == text)
                return w;
        QTest::qFail(qPrintable(QStringLiteral("no word \"%1\" on page %2").arg(text).arg(page)),
                     __FILE__, __LINE__);
        return {};
    }
    bool Has(int page, const QString& text) const {
        for (const PdfWord& w : Words)
            if (w.Page == page && w.Text == text)
                return true;
        return false;
    }
};

// Reads the words of a PDF with poppler's pdftotext -bbox.
inline PdfText ReadPdfText(const QString& pdf) {
    PdfText out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        QTest::qFail("pdftotext failed", __FILE__, __LINE__);
        return out;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    constexpr double MmPerPoint = 25.4 / 72;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)"|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            if (++out.Pages == 1) {
                out.Width = m.captured(1).toDouble() * MmPerPoint;
                out.Height = m.captured(2).toDouble() * MmPerPoint;
            }
            continue;
        }
        PdfWord w;
        w.Page = out.Pages - 1;
        w.Left = m.captured(3).toDouble() * MmPerPoint;
        w.Top = m.captured(4).toDouble() * MmPerPoint;
        w.Right = m.captured(5).toDouble() * MmPerPoint;
        w.Bottom = m.captured(6).toDouble() * MmPerPoint;
        w.Text = m.captured(7).replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.Words.append(w);
    }
    return out;
}

} // namespace kr471::test
