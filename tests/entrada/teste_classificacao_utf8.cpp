// The UTF-8 check of text files: the sixteen-bytes-at-a-time reading gives what the
// character-by-character one gives, wherever the bytes fall in a block of sixteen.
#include "entrada/classificacao_utf8.h"

#include <QTest>
#include <string>
#include <vector>

// Registered so ClasseUtf8 can be a data column and be printed by QCOMPARE.
Q_DECLARE_METATYPE(ClasseUtf8)

namespace {

// The bytes after `antes` ASCII letters and before `depois` more.
std::string entre(const std::string &bytes, int antes, int depois)
{
    // Both pads are ASCII, so they never change the class, except that they turn an empty input
    // into ASCII either way.
    return std::string(std::size_t(antes), 'a') + bytes + std::string(std::size_t(depois), 'z');
}

} // namespace

class TesteClassificacaoUtf8 : public QObject {
    Q_OBJECT
private slots:
    void casos_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ClasseUtf8>("esperada");
        const auto caso = [](const char *nome, QByteArray bytes, ClasseUtf8 classe) {
            QTest::newRow(nome) << bytes << classe;
        };
        // Empty input counts as ASCII, not as merely valid.
        caso("vazio", "", ClasseUtf8::Ascii);
        caso("ascii", "Ana;12,5", ClasseUtf8::Ascii);
        caso("dois bytes", "S\xC3\xA3o", ClasseUtf8::Valido);
        caso("tres bytes", "\xE2\x82\xAC", ClasseUtf8::Valido);
        caso("quatro bytes", "\xF0\x9F\x98\x80", ClasseUtf8::Valido);
        caso("maior caractere", "\xF4\x8F\xBF\xBF", ClasseUtf8::Valido);
        caso("logo antes dos substitutos", "\xED\x9F\xBF", ClasseUtf8::Valido);
        caso("logo depois dos substitutos", "\xEE\x80\x80", ClasseUtf8::Valido);
        caso("continuacao solta", "a\x80", ClasseUtf8::Invalido);
        caso("duas continuacoes depois de dois bytes", "\xC3\xA3\xA3", ClasseUtf8::Invalido);
        caso("inicial sem continuacao", "\xC3z", ClasseUtf8::Invalido);
        caso("truncado no fim", "\xE2\x82", ClasseUtf8::Invalido);
        caso("quatro bytes truncados", "\xF0\x9F\x98", ClasseUtf8::Invalido);
        caso("extenso em dois bytes", "\xC1\xBF", ClasseUtf8::Invalido);
        caso("extenso em tres bytes", "\xE0\x9F\xBF", ClasseUtf8::Invalido);
        caso("extenso em quatro bytes", "\xF0\x8F\xBF\xBF", ClasseUtf8::Invalido);
        caso("substituto", "\xED\xA0\x80", ClasseUtf8::Invalido);
        caso("alem de U+10FFFF", "\xF4\x90\x80\x80", ClasseUtf8::Invalido);
        caso("F5", "\xF5\x80\x80\x80", ClasseUtf8::Invalido);
        caso("FF", "\xFF", ClasseUtf8::Invalido);
        caso("cinco bytes", "\xF8\x88\x80\x80\x80", ClasseUtf8::Invalido);
        caso("texto de windows-1252", "Jo\xE3o", ClasseUtf8::Invalido);
    }
    // Each case alone and at every place across two blocks of sixteen.
    void casos()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ClasseUtf8, esperada);
        // With antes from 0 to 33, the case's first byte lands at every offset of two 16-byte
        // blocks and at the start of a third. Depois 0 ends the text right after the case, 1
        // leaves one byte, and 17 adds more than a whole block.
        for (int antes = 0; antes < 34; ++antes)
            for (const int depois : {0, 1, 17}) {
                const std::string texto = entre(bytes.toStdString(), antes, depois);
                // Both readings are held to the same expected class, not just to each other.
                QCOMPARE(ClassificarUtf8PorCaractere(texto), esperada);
                QCOMPARE(ClassificarUtf8(texto), esperada);
            }
    }

    // Every pair of bytes, and every sequence of three and four of the bytes that matter
    // to the rules, straddling the end of a block, the end of the text, or neither.
    void concorda_em_toda_sequencia_curta()
    {
        std::vector<unsigned char> todos(256);
        for (int b = 0; b < 256; ++b)
            todos[std::size_t(b)] = static_cast<unsigned char>(b);
        // A short list of boundary bytes instead of all 256 keeps the work small. 27 bytes give
        // 19683 triples and 531441 quadruples, each placed ten ways, against about 16.7 million
        // triples alone from the full set.
        const std::vector<unsigned char> marcos{0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                                0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                                0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
        int diferentes = 0;
        const auto conferir = [&](const std::string &sequencia) {
            // Antes from 13 to 15 make a three- or four-byte sequence straddle the first 16-byte
            // boundary; for example, 14 puts two bytes in each block. Antes 16 starts it exactly
            // at the second block, and depois 0 makes it end the text.
            for (const int antes : {0, 13, 14, 15, 16})
                for (const int depois : {0, 2}) {
                    const std::string texto = entre(sequencia, antes, depois);
                    // Every mismatch is counted, but only the first five are printed, to keep the
                    // log short when the two readings disagree widely.
                    if (ClassificarUtf8(texto) != ClassificarUtf8PorCaractere(texto) && ++diferentes <= 5)
                        qWarning("diferem: %s", QByteArray::fromStdString(texto).toHex(' ').constData());
                }
        };
        // All 65536 pairs, each in the ten placements.
        for (const unsigned char a : todos)
            for (const unsigned char b : todos)
                conferir({char(a), char(b)});
        for (const unsigned char a : marcos)
            for (const unsigned char b : marcos)
                for (const unsigned char c : marcos) {
                    conferir({char(a), char(b), char(c)});
                    for (const unsigned char d : marcos)
                        conferir({char(a), char(b), char(c), char(d)});
                }
        QCOMPARE(diferentes, 0);
    }
};

// No QApplication is created, since the classifiers need none.
QTEST_APPLESS_MAIN(TesteClassificacaoUtf8)
#include "teste_classificacao_utf8.moc"
