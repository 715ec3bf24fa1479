#include "shell/resources.h"

#include "shell/carried_bitmap.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <optional>

// The resources live in a static library; nothing else would pull them into the program.
static void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace kr471 {

namespace {

int imagesRead = 0;

void EnsureResources() {
    static const bool done = (InitShellResources(), true);
    (void)done;
}

// An icon whose image is read the first time it is drawn or measured, not when it is made: the
// window asks for all its icons while it is built, and Qt's own file icon decodes at once. The
// drawing itself is Qt's, so a lazy icon looks exactly like one made from the file.
class LazyFileIconEngine final : public QIconEngine {
public:
    explicit LazyFileIconEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Real().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Real().availableSizes(mode, state);
    }
    // Asked while a button is set up: answered from the file's presence, without reading it.
    bool isNull() override {
        EnsureResources();
        return !QResource(path_).isValid();
    }
    QString key() const override { return QStringLiteral("kr471.lazyfile"); }
    QIconEngine* clone() const override { return new LazyFileIconEngine(path_); }

private:
    const QIcon& Real() {
        if (!real_) {
            EnsureResources();
            const QImage carried = CarriedBitmap(path_);
            if (carried.isNull())
                real_.emplace(path_);
            else
                real_.emplace(QPixmap::fromImage(carried));
            ++imagesRead;
        }
        return *real_;
    }

    QString path_;
    std::optional<QIcon> real_;
};

QHash<QString, QIcon>& Icons() {
    static QHash<QString, QIcon> icons;
    return icons;
}

// The decoded images go with the application object, while the window system is still there.
void ReleaseIcons() {
    Icons().clear();
}

// One icon for each file, so that every user of an image shares one decoded copy.
QIcon CachedIcon(const QString& path) {
    QHash<QString, QIcon>& icons = Icons();
    if (icons.isEmpty())
        qAddPostRoutine(ReleaseIcons);
    auto it = icons.find(path);
    if (it == icons.end())
        it = icons.insert(path, QIcon(new LazyFileIconEngine(path)));
    return *it;
}

} // namespace

QIcon ApplicationIcon() {
    return CachedIcon(QStringLiteral(":/kr471/kr471.bmp"));
}

QIcon ToolbarIcon(const QString& key) {
    return CachedIcon(QStringLiteral(":/kr471/icons/") + key + QStringLiteral(".bmp"));
}

int IconImagesRead() {
    return imagesRead;
}

} // namespace kr471
