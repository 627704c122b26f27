/*
 * Parses an event request's JSON body as a stream. Leitor pulls 64 KiB reads from the device and
 * hands out single bytes. lerTexto resolves a string's escapes into UTF-8 pieces, and
 * LerParametrosEvento walks the top-level object's members. A kept string is gathered whole by
 * lerTextoCurto, up to 1 MiB. The FileSend string instead goes to decodificarArquivo, which
 * decodes whole base64 quartets and writes the bytes out as they arrive. Values not kept are
 * skipped by lerValor, which checks bracket matching and depth without storing anything. Every
 * malformed input ends in ErroPedido thrown through invalido.
 */
#include "servidor/parametros_evento.h"

#include "servidor/status_http.h"

#include <QStringDecoder>
#include <cctype>
#include <vector>

namespace {

// How much one read asks of the body device; the buffer never holds more than this.
constexpr qint64 kParteLeitura = 64 * 1024;
// The largest a kept value may grow, in UTF-8 bytes.
constexpr qsizetype kMaiorValor = 1024 * 1024;
// A string's decoded bytes are handed on once they reach this size, which bounds memory for long
// strings such as FileSend.
constexpr qsizetype kParteBase64 = 256 * 1024; // a multiple of 4
// Depth limit for skipped objects and arrays, which keeps the closing-bracket stack small.
constexpr std::size_t kMaiorProfundidade = 512;

[[noreturn]] void invalido(const QString &motivo)
{
    throw ErroPedido(QStringLiteral("Pedido inválido: o corpo deve ser um objeto JSON em UTF-8 (%1).").arg(motivo));
}

class Leitor {
public:
    explicit Leitor(QIODevice &corpo) : corpo_(corpo) {}

    // Returns a byte as 0–255, or -1 once the device has nothing more. The uchar cast keeps bytes
    // from 0x80 up from coming out negative and being mistaken for the end.
    int proximo()
    {
        if (posicao_ == buffer_.size() && !encher())
            return -1;
        return uchar(buffer_[posicao_++]);
    }
    // Same as proximo but leaves the byte in place.
    int espiar()
    {
        if (posicao_ == buffer_.size() && !encher())
            return -1;
        return uchar(buffer_[posicao_]);
    }
    // Skips the four JSON whitespace bytes. -1 is not one of them, so the end is returned too.
    int proximoNaoBranco()
    {
        for (;;) {
            const int c = proximo();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return c;
        }
    }
    // The plain characters of a string from here (no quote, backslash or control
    // character), as much of them as the buffer holds; consumed.
    QByteArrayView simples()
    {
        // The view points into buffer_ and is valid only until the next encher, so callers copy it
        // at once.
        if (posicao_ == buffer_.size() && !encher())
            return {};
        const char *inicio = buffer_.constData() + posicao_;
        const char *fim = buffer_.constData() + buffer_.size();
        const char *p = inicio;
        // Bytes from 0x80 up pass through raw, so multibyte UTF-8 is copied untouched and checked
        // later by textoUtf8.
        while (p != fim && *p != '"' && *p != '\\' && uchar(*p) >= 0x20)
            ++p;
        posicao_ += p - inicio;
        return QByteArrayView(inicio, p - inicio);
    }
    void exigir(int esperado, const char *onde)
    {
        if (proximoNaoBranco() != esperado)
            invalido(QString::fromLatin1(onde));
    }

private:
    // An empty read counts as the end, whether the body is exhausted or the read failed.
    bool encher()
    {
        buffer_ = corpo_.read(kParteLeitura);
        posicao_ = 0;
        return !buffer_.isEmpty();
    }
    QIODevice &corpo_;
    QByteArray buffer_;
    qsizetype posicao_ = 0;
};

char16_t lerHex4(Leitor &l)
{
    char digitos[4];
    for (char &d : digitos) {
        const int c = l.proximo();
        if (c < 0 || !std::isxdigit(c))
            invalido(QStringLiteral("escape \\u malformado"));
        d = char(c);
    }
    return char16_t(QByteArray(digitos, 4).toUShort(nullptr, 16));
}

// Calls parte(bytes) with pieces of the string's UTF-8 after the opening quote, escapes
// resolved, until its closing quote.
template <typename Parte>
void lerTexto(Leitor &l, Parte parte)
{
    QByteArray pedaco;
    const auto soltar = [&] {
        if (!pedaco.isEmpty())
            parte(pedaco);
        pedaco.clear();
    };
    for (;;) {
        // The run of plain bytes is taken first; the byte that stopped it is then a quote, a
        // backslash, a control character or the end.
        pedaco.append(l.simples());
        const int c = l.proximo();
        if (c < 0)
            invalido(QStringLiteral("texto sem fim"));
        if (c == '"')
            break;
        if (c < 0x20)
            invalido(QStringLiteral("caractere de controle num texto"));
        if (c != '\\') {
            pedaco.append(char(c));
        } else {
            const int e = l.proximo();
            switch (e) {
            case '"':
            case '\\':
            case '/':
                pedaco.append(char(e));
                break;
            case 'b':
                pedaco.append('\b');
                break;
            case 'f':
                pedaco.append('\f');
                break;
            case 'n':
                pedaco.append('\n');
                break;
            case 'r':
                pedaco.append('\r');
                break;
            case 't':
                pedaco.append('\t');
                break;
            case 'u': {
                char16_t u[2] = {lerHex4(l), 0};
                qsizetype n = 1;
                if (QChar::isHighSurrogate(u[0])) {
                    if (l.proximo() != '\\' || l.proximo() != 'u')
                        invalido(QStringLiteral("surrogate sem par"));
                    u[1] = lerHex4(l);
                    if (!QChar::isLowSurrogate(u[1]))
                        invalido(QStringLiteral("surrogate sem par"));
                    n = 2;
                } else if (QChar::isLowSurrogate(u[0])) {
                    invalido(QStringLiteral("surrogate sem par"));
                }
                pedaco.append(QStringView(u, n).toUtf8());
                break;
            }
            default:
                invalido(QStringLiteral("escape desconhecido"));
            }
        }
        // Checked after each plain run or escape, so a piece can pass the threshold by up to one
        // buffer's worth before it is handed on.
        if (pedaco.size() >= kParteBase64)
            soltar();
    }
    soltar();
}

// Decodes all the bytes at once, so a multibyte character split between pieces is still whole
// here. Any invalid sequence sets hasError.
QString textoUtf8(const QByteArray &bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador(bytes);
    if (decodificador.hasError())
        invalido(QStringLiteral("texto que não é UTF-8 válido"));
    return texto;
}

// The size is checked after each piece is appended, so an oversize value is refused while it is
// being read, without the rest of it being held.
QString lerTextoCurto(Leitor &l)
{
    QByteArray bytes;
    lerTexto(l, [&](const QByteArray &parte) {
        bytes += parte;
        if (bytes.size() > kMaiorValor)
            throw ErroPedido(QStringLiteral("Pedido inválido: um valor do corpo passa de 1 MiB."));
    });
    return textoUtf8(bytes);
}

// Decodes a base64 string into destino a part at a time; gives the bytes written.
qint64 decodificarArquivo(Leitor &l, QIODevice *destino, qint64 limite)
{
    QByteArray pendente;
    qint64 total = 0;
    bool terminou = false; // padding seen: nothing may follow
    const auto decodificar = [&](const QByteArray &grupo) {
        if (grupo.isEmpty())
            return;
        // Once a group has ended in '=', any later non-empty group is refused, so padding can only
        // close the string.
        if (terminou)
            throw ErroPedido(QStringLiteral("O arquivo enviado (FileSend) não está em base64."));
        terminou = grupo.endsWith('=');
        const auto r = QByteArray::fromBase64Encoding(grupo, QByteArray::AbortOnBase64DecodingErrors);
        if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            throw ErroPedido(QStringLiteral("O arquivo enviado (FileSend) não está em base64."));
        total += r.decoded.size();
        // The total is checked before the write, so a group that passes the limit is never written
        // to destino.
        if (total > limite)
            throw ErroPedido(QStringLiteral("Arquivo grande demais (limite de %1 bytes).").arg(limite),
                             CodigoErro::GrandeDemais);
        // Without destino the file is decoded and counted but not stored. A short write throws
        // ErroEscrita rather than ErroPedido.
        if (destino && destino->write(r.decoded) != r.decoded.size())
            throw ErroEscrita(QStringLiteral("A pasta temporária do servidor está cheia ou não aceita gravação; "
                                             "o arquivo enviado não foi guardado e nada foi gravado."));
    };
    lerTexto(l, [&](const QByteArray &parte) {
        pendente += parte;
        const qsizetype inteiros = pendente.size() - pendente.size() % 4;
        decodificar(pendente.first(inteiros));
        pendente = pendente.sliced(inteiros);
    });
    decodificar(pendente);
    return total;
}

// Reads past a value that is not kept (a number's text is given back).
ValorParametro lerValor(Leitor &l, int primeiro)
{
    if (primeiro == '"')
        return {ValorParametro::Tipo::Texto, lerTextoCurto(l)};
    if (primeiro == '-' || (primeiro >= '0' && primeiro <= '9')) {
        QByteArray numero(1, char(primeiro));
        // Peeking leaves the byte that ends the number, such as ',' or '}', for the caller to
        // check.
        for (int c = l.espiar(); c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9');
             c = l.espiar()) {
            numero.append(char(l.proximo()));
            if (numero.size() > 64)
                invalido(QStringLiteral("número longo demais"));
        }
        bool ok = false;
        numero.toDouble(&ok);
        if (!ok)
            invalido(QStringLiteral("número malformado"));
        return {ValorParametro::Tipo::Numero, QString::fromLatin1(numero)};
    }
    // The rest of the word is matched byte by byte, so "nul" followed by anything else is refused.
    // Text after a full word, as in "truex", is refused by the caller, which expects ',' or '}'.
    for (const char *palavra : {"true", "false", "null"}) {
        if (primeiro != palavra[0])
            continue;
        for (const char *p = palavra + 1; *p; ++p)
            if (l.proximo() != *p)
                invalido(QStringLiteral("palavra desconhecida"));
        return {};
    }
    if (primeiro != '{' && primeiro != '[')
        invalido(QStringLiteral("valor inesperado"));
    // An object or an array: checked for nesting and strings, not kept.
    std::vector<char> pilha{char(primeiro == '{' ? '}' : ']')};
    while (!pilha.empty()) {
        const int c = l.proximo();
        if (c < 0)
            invalido(QStringLiteral("objeto ou vetor sem fim"));
        if (c == '"')
            lerTexto(l, [](const QByteArray &) {});
        else if (c == '{' || c == '[') {
            pilha.push_back(char(c == '{' ? '}' : ']'));
            if (pilha.size() > kMaiorProfundidade)
                invalido(QStringLiteral("aninhamento fundo demais"));
        } else if (c == '}' || c == ']') {
            if (c != pilha.back())
                invalido(QStringLiteral("fechamento trocado"));
            pilha.pop_back();
        }
    }
    return {};
}

} // namespace

// The body's members are searched from the end, so the last of a repeated name wins; the query
// string is searched from its start. Names are compared ignoring case.
std::optional<ValorParametro> ParametrosEvento::valor(QStringView nome) const
{
    for (auto it = membros.crbegin(); it != membros.crend(); ++it)
        if (it->first.compare(nome, Qt::CaseInsensitive) == 0)
            return it->second;
    for (const auto &[chave, texto] : consulta)
        if (chave.compare(nome, Qt::CaseInsensitive) == 0)
            return ValorParametro{ValorParametro::Tipo::Texto, texto};
    return std::nullopt;
}

// The first byte other than whitespace must be '{', and "{}" returns empty parameters. Only after
// the closing '}' and trailing whitespace is the whole body accepted.
ParametrosEvento LerParametrosEvento(QIODevice &corpo, QIODevice *arquivo, qint64 limiteArquivo)
{
    ParametrosEvento p;
    Leitor l(corpo);
    l.exigir('{', "falta o {");
    int c = l.proximoNaoBranco();
    if (c != '}') {
        for (;;) {
            if (c != '"')
                invalido(QStringLiteral("falta o nome de um membro"));
            const QString nome = lerTextoCurto(l);
            l.exigir(':', "falta o :");
            const int primeiro = l.proximoNaoBranco();
            // FileSend counts as the file only when its value is a string. Any other value is kept
            // among the members, and a second string FileSend is refused.
            if (nome.compare(u"FileSend", Qt::CaseInsensitive) == 0 && primeiro == '"') {
                if (p.arquivoNoCorpo)
                    invalido(QStringLiteral("FileSend repetido"));
                p.tamanhoArquivo = decodificarArquivo(l, arquivo, limiteArquivo);
                p.arquivoNoCorpo = true;
            } else {
                p.membros.append({nome, lerValor(l, primeiro)});
            }
            c = l.proximoNaoBranco();
            if (c == '}')
                break;
            if (c != ',')
                invalido(QStringLiteral("falta , ou }"));
            c = l.proximoNaoBranco();
        }
    }
    // Only whitespace may follow the object: "{} x" is refused.
    if (l.proximoNaoBranco() != -1)
        invalido(QStringLiteral("há algo depois do objeto"));
    return p;
}
