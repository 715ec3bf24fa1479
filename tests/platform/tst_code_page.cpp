/*
 * Checks the code page conversion in both directions: first that all 256 bytes survive decoding
 * and encoding, then chosen characters from a table. A character the code page cannot hold is
 * expected to be encoded as "?".
 */
#include "platform/code_page.h"

#include <QTest>

using namespace kr471;

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void EveryByteComesBack();
    void Characters_data();
    void Characters();
};

void TestCodePage::EveryByteComesBack() {
    QByteArray all;
    // An int, because a one-byte counter could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = DecodeCodePage(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(IsCodePageText(text));
    QCOMPARE(EncodeCodePage(text), all);
    // No two bytes share a character.
    for (int i = 0; i < 256; ++i)
        QCOMPARE(text.indexOf(text[i]), i);
}

void TestCodePage::Characters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("held");
    QTest::newRow("ascii") << u"Abc 1,"_qs << QByteArray("Abc 1,") << true;
    QTest::newRow("euro") << u"\u20ac"_qs << QByteArray("\x80") << true;
    QTest::newRow("dashes and quotes") << u"\u2013\u2014\u201c\u201d\u2018\u2019"_qs
                                       << QByteArray("\x96\x97\x93\x94\x91\x92") << true;
    QTest::newRow("latin-1 letters")
        << u"\u00e9\u00ff\u00a0"_qs << QByteArray("\xe9\xff\xa0") << true;
    QTest::newRow("unassigned bytes stand for C1 controls")
        << u"\u0081\u008d\u008f\u0090\u009d"_qs << QByteArray("\x81\x8d\x8f\x90\x9d") << true;
    // The C1 controls that Windows-1252 gives other characters have no byte of their own.
    QTest::newRow("C1 control with a letter in its place")
        << u"\u0080"_qs << QByteArray("?") << false;
    QTest::newRow("beyond the code page") << u"a\u0141b"_qs << QByteArray("a?b") << false;
    QTest::newRow("cyrillic") << u"\u0416"_qs << QByteArray("?") << false;
}

void TestCodePage::Characters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, held);
    QCOMPARE(IsCodePageText(text), held);
    QCOMPARE(EncodeCodePage(text), bytes);
    if (held)
        QCOMPARE(DecodeCodePage(bytes), text);
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_code_page.moc"
