#pragma once
// Small helpers shared by the fuzz targets: turning the fuzzer's bytes into a
// text, reading numbers off the input, and stopping loudly on a mismatch so
// that libFuzzer keeps the input that showed it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A mismatch against the reference model: print what differed and abort, which
// libFuzzer reports as a crash and saves as crash-<sha1>.
#define FUZZ_CHECK(cond, ...)                                                                           \
    do {                                                                                                \
        if (!(cond)) {                                                                                  \
            std::fprintf(stderr, "MISMATCH %s:%d: %s\n  ", __FILE__, __LINE__, #cond);                  \
            std::fprintf(stderr, __VA_ARGS__);                                                          \
            std::fprintf(stderr, "\n");                                                                 \
            std::abort();                                                                               \
        }                                                                                               \
    } while (0)

// Seeds stay readable: the input is UTF-8 text, except when its first byte is
// 0x01; then the rest is UTF-16LE, so that any code unit (lone surrogates,
// full-width digits, U+00A0) is reachable.
inline QString FuzzText(const std::uint8_t *data, std::size_t size)
{
    if (size > 0 && data[0] == 0x01) {
        QString text;
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Reads little-endian numbers off the input; past the end it yields zeros.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }
    std::size_t Left() const { return pos_ < size_ ? size_ - pos_ : 0; }

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t Word()
    {
        const std::uint16_t low = Byte();
        return std::uint16_t(low | (Byte() << 8));
    }
    std::uint32_t Long()
    {
        const std::uint32_t low = Word();
        return low | (std::uint32_t(Word()) << 16);
    }
    const std::uint8_t *Take(std::size_t n)
    {
        if (n > Left())
            n = Left();
        const std::uint8_t *start = data_ + pos_;
        pos_ += n;
        return start;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

inline QByteArray Printable(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 32 && c < 127)
            out.append(char(c));
        else
            out.append(QByteArray("\\u") + QByteArray::number(c, 16).rightJustified(4, '0'));
    }
    return out;
}
