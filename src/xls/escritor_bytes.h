#pragma once
// Little-endian byte output for building BIFF8 records in memory.

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace xls {

// Largest body of one record; longer data goes on in CONTINUE records.
constexpr int kMaxCorpoRegistro = 8224;

namespace id {
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kExtSst = 0x00FF;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kSupBook = 0x01AE;
constexpr uint16_t kIndex = 0x020B;
constexpr uint16_t kLabelSst = 0x00FD;
} // namespace id

class Bytes {
public:
    explicit Bytes(QByteArray &destino) : b_(destino) {}

    void u8(uint8_t v) { b_.append(char(v)); }
    void u16(uint16_t v)
    {
        const char c[2] = {char(v & 0xFF), char(v >> 8)};
        b_.append(c, 2);
    }
    void u32(uint32_t v)
    {
        const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        b_.append(c, 4);
    }
    void bytes(const void *p, qsizetype n) { b_.append(static_cast<const char *>(p), n); }
    void zeros(qsizetype n) { b_.append(n, '\0'); }

    // A record whose body is written next; fim() fills in its length.
    qsizetype inicio(uint16_t idRegistro)
    {
        const qsizetype pos = b_.size();
        u16(idRegistro);
        u16(0);
        return pos;
    }
    void fim(qsizetype inicioRegistro)
    {
        escreverU16(b_, inicioRegistro + 2, uint16_t(b_.size() - inicioRegistro - 4));
    }

    qsizetype tamanho() const { return b_.size(); }
    QByteArray &dados() { return b_; }

    static void escreverU16(QByteArray &b, qsizetype pos, uint16_t v)
    {
        b[pos] = char(v & 0xFF);
        b[pos + 1] = char(v >> 8);
    }
    static void escreverU32(QByteArray &b, qsizetype pos, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[pos + i] = char((v >> (8 * i)) & 0xFF);
    }

private:
    QByteArray &b_;
};

} // namespace xls
