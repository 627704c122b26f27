#pragma once
// The XML parser takes time that grows with the square of the number of attributes of a
// start tag: a few tens of thousands of them keep it busy for seconds. GuardaAtributosXml
// stands between the file and the parser and hands the file's bytes on as they are read,
// looking at each start tag on the way; at the first one with more than
// kMaximoAtributosXml attributes it stops handing anything on, so the parser sees no more
// of it than that, and erro() says why the document ended early.
//
// It works on bytes: the markup characters are ASCII, and zero bytes are skipped, so the
// same walk serves UTF-8, the single-byte code pages and UTF-16.

#include <QIODevice>
#include <QString>
#include <cstdint>

inline constexpr int kMaximoAtributosXml = 10'000;

class GuardaAtributosXml : public QIODevice {
public:
    // origem must be open for reading and outlive the guard; the guard opens itself.
    explicit GuardaAtributosXml(QIODevice &origem);

    // Empty while every start tag read is within the limit.
    const QString &erro() const { return erro_; }

    bool atEnd() const override { return !erro_.isEmpty() || origem_.atEnd(); }

protected:
    qint64 readData(char *dados, qint64 maximo) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Walks the bytes read; false when a start tag among them has too many attributes.
    bool examinar(const char *inicio, const char *fim);

    enum class Estado : std::uint8_t {
        Texto,       // character data
        Menor,       // just after '<'
        Exclamacao,  // just after "<!"
        Traco,       // just after "<!-"
        Comentario,  // up to "-->"
        Cdata,       // up to "]]>"
        Instrucao,   // up to "?>"
        Declaracao,  // <!DOCTYPE, <!ENTITY..., or an end tag: up to '>' outside quotes
        Subconjunto, // inside the [ ] of a DOCTYPE
        Etiqueta,    // a start tag: up to '>' outside quotes, counting '='
        Aspas,       // a quoted value of a start tag or a declaration
    };

    QIODevice &origem_;
    QString erro_;
    Estado estado_ = Estado::Texto;
    Estado depoisDasAspas_ = Estado::Texto;
    char aspas_ = 0;
    bool noSubconjunto_ = false;
    int repetidos_ = 0; // '-', ']' just before, in a comment or CDATA; '?' in an instruction
    int atributos_ = 0;
    qint64 linha_ = 1;         // after the bytes walked so far
    qint64 linhaEtiqueta_ = 1; // where the last '<' of the bytes walked so far was
};
