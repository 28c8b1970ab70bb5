#pragma once
// TZemFileDump: one file held wholly in memory as a byte image, with typed
// little-endian access at positions relative to a movable record base. No
// operation lets an error escape: results are false or neutral, and the text
// of the failure is left in ErrMsg, which only a later failure replaces.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

class TZemFileDump : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(qint32 Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(QString ErrMsg READ ErrMsg)
public:
    explicit TZemFileDump(QObject *owner = nullptr);

    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }
    qint32 Offset() const { return offset_; }
    void SetOffset(qint32 offset) { offset_ = offset; }
    QString ErrMsg() const { return errMsg_; }

    bool Load();
    bool Save();
    qint32 GetSize() const;

    // First group: signed values.
    qint32 ReadInteger(qint32 position) const;
    qint32 ReadLongInt(qint32 position) const;
    qint16 ReadSmallInt(qint32 position) const;
    qint8 ReadShortInt(qint32 position) const;
    void WriteInteger(qint32 value, qint32 position);
    void WriteLongInt(qint32 value, qint32 position);
    void WriteSmallInt(qint16 value, qint32 position);
    void WriteShortInt(qint8 value, qint32 position);

    // Second group: unsigned values.
    quint32 ReadCardinal(qint32 position) const;
    quint32 ReadLongWord(qint32 position) const;
    quint16 ReadWord(qint32 position) const;
    quint8 ReadByte(qint32 position) const;
    void WriteCardinal(quint32 value, qint32 position);
    void WriteLongWord(quint32 value, qint32 position);
    void WriteWord(quint16 value, qint32 position);
    void WriteByte(quint8 value, qint32 position);

private:
    QString fileName_;
    qint32 offset_ = 0;
    QString errMsg_;
    QByteArray image_;
};
