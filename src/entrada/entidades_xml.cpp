/*
 * Checks an XML file around the parser's reading of its DTD and throws ErroEntrada on what it
 * refuses. VerificarPrologoXml decodes the file's start with each encoding the parser might use:
 * the detected one, the declared one and UTF-8. For each, it feeds growing pieces to
 * VarredorPrologo, which skips prolog constructs and reports a '%' before a name in the internal
 * subset; the file is then rewound. VerificarEntidadesXml runs on the parsed declarations. It uses
 * Expansoes, which memoizes each general entity's expanded length under a nesting cap, and it
 * rejects external entities and entities that expand too far.
 */
#include "entrada/entidades_xml.h"

#include "entrada/erro_entrada.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

// Size of the first read, and of the peek used to detect the encoding.
constexpr qint64 kPedaco = 64 * 1024;
// Lengths are clamped to this cap, so sums of nested expansions stay far from qint64 overflow; the
// cap stands for "unbounded".
constexpr qint64 kMaximoExpansao = qint64(1) << 40;
// A chain of entity references deeper than this is treated as unbounded.
constexpr int kAninhamentoMaximo = 64;

// A loose test for the first character of a name: every non-ASCII code unit counts, so no name
// starting beyond ASCII slips past.
bool inicioDeNome(QChar c) { return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80; }
bool espaco(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Walks the prolog (declaration, comments, processing instructions, white space and the
// DOCTYPE) of a decoded text that arrives in pieces.
class VarredorPrologo {
public:
    enum class Estado {
        Continua,
        Terminou,
        Parametro
    };

    // texto holds everything not consumed yet; fim says no more text will come.
    Estado avancar(QString &texto, bool fim)
    {
        qsizetype p = 0;
        Estado estado = Estado::Continua;
        while (estado == Estado::Continua) {
            // A byte-order mark may lead the decoded text and is skipped like white space.
            if (p < texto.size() && (espaco(texto[p]) || texto[p] == QChar(0xFEFF))) {
                ++p;
                continue;
            }
            const QStringView resto = QStringView(texto).mid(p);
            // "<!DOCTYPE" has nine characters. With fewer left and more text to come, the rest may
            // be the cut-off start of a construct, so the decision waits for the next piece.
            if (resto.size() < 9 && !fim)
                break;
            qsizetype fimConstrucao = -1;
            if (resto.startsWith(u"<?"))
                fimConstrucao = procurar(resto, u"?>", 2);
            else if (resto.startsWith(u"<!--"))
                fimConstrucao = procurar(resto, u"-->", 4);
            else if (resto.startsWith(u"<!DOCTYPE"))
                fimConstrucao = doctype(resto, estado);
            else
                return Estado::Terminou; // the root element, or not a prolog in this decoding
            // A parameter entity is final: the caller refuses the file, so nothing more is walked.
            if (estado == Estado::Parametro)
                return estado;
            // The construct is unfinished. At the end of the text, it can never be closed and the
            // walk stops. Otherwise, it is walked again from its start once more text arrives.
            if (fimConstrucao < 0) {
                if (fim)
                    return Estado::Terminou;
                break;
            }
            p += fimConstrucao;
        }
        // Finished constructs are dropped, so texto keeps only the tail from the construct that
        // was cut off.
        texto.remove(0, p);
        return fim && estado == Estado::Continua ? Estado::Terminou : estado;
    }

private:
    static qsizetype procurar(QStringView texto, QStringView marca, qsizetype de)
    {
        const qsizetype i = texto.indexOf(marca, de);
        // The index just past the mark, ready to be added to the caller's position.
        return i < 0 ? -1 : i + marca.size();
    }

    // The end of the DOCTYPE that starts texto, or -1 when it goes on past texto. A '%'
    // before a name inside the internal subset (outside comments and processing
    // instructions) declares or uses a parameter entity.
    static qsizetype doctype(QStringView texto, Estado &estado)
    {
        bool subconjunto = false;
        QChar aspas;
        for (qsizetype i = 9; i < texto.size(); ++i) {
            const QChar c = texto[i];
            // Checked before the quote test, so a '%' followed by a name inside a quoted literal
            // of the subset also counts. One example is an entity value that uses a parameter
            // reference.
            if (subconjunto && c == u'%' && i + 1 < texto.size() && inicioDeNome(texto[i + 1])) {
                estado = Estado::Parametro;
                return -1;
            }
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
            } else if (c == u'"' || c == u'\'') {
                aspas = c;
            } else if (subconjunto && texto.mid(i).startsWith(u"<!--")) {
                const qsizetype f = procurar(texto, u"-->", i + 4);
                if (f < 0)
                    return -1;
                i = f - 1;
            } else if (subconjunto && texto.mid(i).startsWith(u"<?")) {
                const qsizetype f = procurar(texto, u"?>", i + 2);
                if (f < 0)
                    return -1;
                i = f - 1;
            } else if (c == u'[') {
                subconjunto = true;
            } else if (c == u']') {
                subconjunto = false;
            } else if (c == u'>' && !subconjunto) {
                return i + 1;
            }
        }
        return -1;
    }
};

bool prologoUsaParametros(QFile &arquivo, QStringDecoder decodificador)
{
    // Every encoding tried starts from the first byte, with a decoder of its own passed by value.
    arquivo.seek(0);
    VarredorPrologo varredor;
    QString texto;
    // A construct cut by the end of a piece is walked again from its start with the next
    // one; pieces that double in size keep that linear for a DTD of any length.
    for (qint64 pedaco = kPedaco;; pedaco = std::min(pedaco * 2, qint64(64) << 20)) {
        const QByteArray bytes = arquivo.read(pedaco);
        texto += decodificador.decode(bytes);
        // A short read means the file has ended.
        const bool fim = bytes.size() < pedaco;
        const auto estado = varredor.avancar(texto, fim);
        if (estado != VarredorPrologo::Estado::Continua)
            return estado == VarredorPrologo::Estado::Parametro;
    }
}

std::optional<QString> codificacaoDeclarada(const QString &inicio)
{
    // Takes only the encoding value between matching quotes (\1); a value with characters outside
    // the class gives no match.
    static const QRegularExpression declaracao(
        QStringLiteral("^\\x{FEFF}?<\\?xml[^?]*encoding\\s*=\\s*([\"'])([A-Za-z0-9._:-]+)\\1"));
    const QRegularExpressionMatch m = declaracao.match(inicio);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(2);
}

// Expanded lengths of the general entities, references inside them included.
class Expansoes {
public:
    explicit Expansoes(const QXmlStreamEntityDeclarations &declaracoes)
    {
        for (const QXmlStreamEntityDeclaration &d : declaracoes)
            if (!valores_.contains(d.name().toString())) // the first declaration binds
                valores_.insert(d.name().toString(), d.value().toString());
    }

    // The length of nome's expansion, following each '&name;' in its value. Character references
    // and undeclared names count as one character each, and text after a '&' with no ';' counts as
    // plain characters. Example: with a = 'xy' and b = '&a;&a;z', de("b") is 2 + 2 + 1 = 5.
    qint64 de(const QString &nome, int nivel = 0)
    {
        if (const auto it = calculadas_.constFind(nome); it != calculadas_.constEnd())
            return *it;
        if (nivel > kAninhamentoMaximo)
            return kMaximoExpansao;                // a cycle, or a chain deeper than anything real
        calculadas_.insert(nome, kMaximoExpansao); // guards against cycles meanwhile
        const QString valor = valores_.value(nome);
        qint64 total = 0;
        qsizetype i = 0;
        // The loop stops once the sum reaches the cap, since the rest could not lower it.
        while (i < valor.size() && total < kMaximoExpansao) {
            const qsizetype e = valor.indexOf(u'&', i);
            const qsizetype pv = e < 0 ? -1 : valor.indexOf(u';', e);
            if (pv < 0) {
                total += valor.size() - i;
                break;
            }
            total += e - i;
            const QString referida = valor.mid(e + 1, pv - e - 1);
            total += referida.startsWith(u'#') || !valores_.contains(referida) ? 1 : de(referida, nivel + 1);
            i = pv + 1;
        }
        total = std::min(total, kMaximoExpansao);
        // The real length replaces the cycle guard and serves later calls for this name.
        calculadas_.insert(nome, total);
        return total;
    }

private:
    QHash<QString, QString> valores_;
    QHash<QString, qint64> calculadas_;
};

} // namespace

void VerificarPrologoXml(QFile &arquivo)
{
    // peek leaves the file position unchanged.
    const QByteArray inicio = arquivo.peek(kPedaco);
    // Detection looks at a byte-order mark or at how '<' is encoded; if there is no answer, UTF-8
    // is used.
    const auto detectada = QStringDecoder::encodingForData(inicio, u'<');
    QStringDecoder decodificador(detectada.value_or(QStringConverter::Utf8));
    // The detected, the declared and the default encoding are each walked, since the parser might
    // decode by any of them; repeated names are dropped.
    QStringList nomes{QString::fromLatin1(decodificador.name())};
    if (const auto declarada = codificacaoDeclarada(decodificador.decode(inicio)))
        nomes << *declarada;
    nomes << QStringLiteral("UTF-8");
    nomes.removeDuplicates();
    for (const QString &nome : std::as_const(nomes)) {
        // A name Qt does not know gives an invalid decoder and is skipped.
        QStringDecoder candidato(nome.toLatin1().constData());
        if (candidato.isValid() && prologoUsaParametros(arquivo, std::move(candidato)))
            throw ErroEntrada(QStringLiteral("O arquivo XML usa entidades de parâmetro na DTD (%nome;), que não são "
                                             "aceitas por segurança."));
    }
    // The parser reads next, so the file must start again from its first byte.
    arquivo.seek(0);
}

void VerificarEntidadesXml(const QXmlStreamEntityDeclarations &declaracoes)
{
    Expansoes expansoes(declaracoes);
    for (const QXmlStreamEntityDeclaration &d : declaracoes) {
        const QString nome = d.name().toString();
        // An entity with a SYSTEM or PUBLIC identifier is external.
        if (!d.systemId().isEmpty() || !d.publicId().isEmpty())
            throw ErroEntrada(
                QStringLiteral("O arquivo XML declara a entidade externa \"%1\" (%2), que não é lida: só "
                               "o arquivo escolhido é carregado.")
                    .arg(nome, d.systemId().isEmpty() ? d.publicId().toString() : d.systemId().toString()));
        const qint64 tamanho = expansoes.de(nome);
        // A reference '&name;' is the name plus two characters. Example: for "lol" the limit is 4
        // × 5 = 20, so an expansion of 21 or more is refused. Lengths at the cap stand for a
        // cycle, a too-deep chain or a sum past the cap, so no exact number is given.
        if (tamanho > 4 * (nome.size() + 2))
            throw ErroEntrada(QStringLiteral("A entidade \"%1\" do arquivo XML se expande para %2 caracteres, mais de "
                                             "quatro vezes o tamanho da sua referência (&%1;); por segurança, "
                                             "entidades assim não são aceitas.")
                                  .arg(nome, tamanho >= kMaximoExpansao ? QStringLiteral("um número enorme de")
                                                                        : QString::number(tamanho)));
    }
}
