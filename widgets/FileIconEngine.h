#pragma once
// An icon read from its files only once a picture of it is asked for: a
// window system asks at the first show, the offscreen platform never, so a
// start there decodes nothing it does not draw. Each file is an icon file
// or a picture of one size; one the hand decoder cannot read is read the
// usual way.
#include <QIcon>
#include <QIconEngine>
#include <QStringList>

class FileIconEngine : public QIconEngine {
public:
    explicit FileIconEngine(QStringList files);

    // The icon of the files as it is read now, without the engine.
    static QIcon Read(const QStringList &files);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override;
    bool isNull() override;
    QIconEngine *clone() const override;

private:
    const QIcon &icon();

    QStringList files_;
    QIcon icon_;
    bool read_ = false;
};
