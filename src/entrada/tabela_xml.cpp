// The records of an XML document in a grid. The document is read once, as a stream,
// yet every rule is the one a document object model gives: white-space-only text nodes
// do not count, adjacent texts are one node, and a node's value is what the model calls
// its node value.

#include "entrada/erro_entrada.h"
#include "entrada/fluxo_xml.h"
#include "entrada/leitor_xml.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

using Token = QXmlStreamReader::TokenType;

// The DOM's names of the nodes that are not elements.
constexpr std::string_view kNomeTexto = "#text";
constexpr std::string_view kNomeCData = "#cdata-section";
constexpr std::string_view kNomeComentario = "#comment";

// How the record being read failed; only the first failure is kept, and it decides which counter
// of ResultadoXml the record adds to.
enum class Falha {
    Nenhuma,
    MaisCampos,
    Aninhamento
};

// Turns the children of the root into rows: each child is a record, each of its children a field,
// matched to columns by position, the first record fixing their count and names. Deeper content
// only marks a field as nested. A record with a nested field or more fields than the first is
// dropped and counted; one with fewer leaves its last cells empty.
class Conversor {
public:
    // Built with the reader on the root's start tag, so inicioPrimeiro_ marks where the records
    // begin.
    Conversor(FluxoXml &fluxo, GridDados &tabela)
        : fluxo_(fluxo), leitor_(fluxo.leitor()), tabela_(tabela), inicioPrimeiro_(leitor_.characterOffset())
    {
    }

    ResultadoXml converter()
    {
        resultado_.nomeRaiz = leitor_.qualifiedName().toString();
        tabela_.usarRotulosA1();
        // Level 1 is inside the root: a start there opens a record, at 2 a field, at 3 a child of
        // a field; deeper elements only move nivel.
        int nivel = 1; // elements open: the root
        for (;;) {
            const Token token = fluxo_.proximo();
            if (token == Token::EndDocument)
                break;
            // Skipped before textoAnterior_ is set, so text, then blank text, then text still
            // counts as adjacent.
            if (token == Token::Characters && leitor_.isWhitespace())
                continue; // such nodes are not kept
            const bool texto = token == Token::Characters && !leitor_.isCDATA();
            // Only plain text joins, and only right after text at the same level; a CDATA section,
            // comment or element between starts a new node.
            const bool juntar = texto && textoAnterior_ == nivel;
            textoAnterior_ = texto ? nivel : -1;
            switch (token) {
            case Token::StartElement:
                if (nivel == 1)
                    iniciarRegistro();
                else if (nivel == 2)
                    iniciarCampo(leitor_.qualifiedName());
                else if (nivel == 3)
                    filhoDoCampo(false, juntar);
                ++nivel;
                break;
            case Token::EndElement:
                // After the decrement, 2 means a field closed and 1 a record; 0 is the root's own
                // end.
                --nivel;
                if (nivel == 2)
                    fecharCampo();
                else if (nivel == 1)
                    fecharRegistro();
                break;
            case Token::Characters:
            case Token::Comment:
            case Token::ProcessingInstruction:
                noSimples(token, nivel, juntar);
                break;
            default:
                break;
            }
        }
        return concluir();
    }

private:
    struct Valor {
        std::size_t inicio = 0, tamanho = 0;
        bool nulo = true;
    };

    // A text, CDATA section, comment or processing instruction at the level given.
    void noSimples(Token token, int nivel, bool juntar)
    {
        // Text right in the root is a record without children; its continuation is not another
        // record.
        if (nivel == 1) {
            if (!juntar)
                registroSemFilhos();
        } else if (nivel == 2) {
            // A continued text lengthens the field already opened for it instead of adding one.
            if (juntar) {
                acrescentarAoUltimo(leitor_.text());
                fecharCampoSimples();
                return;
            }
            if (token == Token::ProcessingInstruction) {
                // A processing instruction becomes a field named by its target, with its data as
                // the value.
                iniciarCampo(leitor_.processingInstructionTarget());
                acrescentarAoUltimo(leitor_.processingInstructionData());
            } else {
                iniciarCampo(token == Token::Comment ? kNomeComentario : leitor_.isCDATA() ? kNomeCData : kNomeTexto);
                acrescentarAoUltimo(leitor_.text());
            }
            fecharCampoSimples();
        } else if (nivel == 3) {
            filhoDoCampo(token == Token::Characters, juntar);
        }
    }

    // A child of the root that has no children of its own: an empty record, unless it is
    // the first child, which leaves the document without fields.
    void registroSemFilhos()
    {
        // Once the document is known to have no fields, each later child of the root is only
        // counted.
        if (semCampos_) {
            ++resultado_.nosIgnorados;
        } else if (campos_ < 0) {
            semCampos_ = true;
        } else if (erroCampos_.isEmpty()) {
            // A childless node after the first record is an empty row, unless the field names
            // clashed.
            proximaLinha();
        }
    }

    void iniciarRegistro()
    {
        if (semCampos_) {
            ++resultado_.nosIgnorados;
            registroAtivo_ = false;
            return;
        }
        // Per-record state is reset; nomes_ is not, as it holds the first record's names only.
        registroAtivo_ = true;
        valores_.clear();
        textos_.clear();
        filhos_ = 0;
        falha_ = Falha::Nenhuma;
    }

    // A field node starts: its position is the next one.
    template <typename Nome>
    void iniciarCampo(const Nome &nome)
    {
        if (!registroAtivo_)
            return;
        ++filhos_;
        // Names are gathered only while campos_ is still -1, that is, during the first record.
        if (campos_ < 0) {
            std::string utf8;
            // The DOM names arrive as std::string_view and are copied; names from the reader are
            // converted to UTF-8.
            if constexpr (std::is_same_v<Nome, std::string_view>)
                utf8 = nome;
            else
                AcrescentarUtf8(utf8, nome);
            nomes_.push_back(std::move(utf8));
        }
        // The value begins at the current end of textos_ and stays null until it is closed with
        // some text.
        valores_.push_back({textos_.size(), 0, true});
        filhosDoCampo_ = 0;
        aninhado_ = false;
    }

    void acrescentarAoUltimo(QStringView texto)
    {
        // A failed record stores no more text, since it is never written.
        if (!registroAtivo_ || falha_ != Falha::Nenhuma)
            return;
        AcrescentarUtf8(textos_, texto);
        // The size is measured from the value's start, so pieces appended one after another form a
        // single value.
        valores_.back().tamanho = textos_.size() - valores_.back().inicio;
    }

    // A child node of a field element: only a single text or CDATA child gives a value.
    void filhoDoCampo(bool texto, bool juntar)
    {
        if (!registroAtivo_ || juntar)
            return acrescentarAoUltimo(leitor_.text());
        // A second child, or any child that is not text, makes the field nested: <f>a<b/></f>
        // fails, <f><![CDATA[x]]></f> gives x.
        if (++filhosDoCampo_ > 1 || !texto)
            aninhado_ = true;
        else
            acrescentarAoUltimo(leitor_.text());
    }

    void fecharCampo()
    {
        if (!registroAtivo_)
            return;
        if (aninhado_) {
            if (falha_ == Falha::Nenhuma)
                falha_ = Falha::Aninhamento;
            return;
        }
        fecharCampoSimples();
    }

    void fecharCampoSimples()
    {
        if (!registroAtivo_)
            return;
        Valor &v = valores_.back();
        // An empty text leaves the cell empty, as a field without children does.
        v.nulo = v.tamanho == 0;
        // Checked at each field's close once campos_ is set: a third field fails a record when the
        // first had two.
        if (campos_ >= 0 && int(valores_.size()) > campos_ && falha_ == Falha::Nenhuma)
            falha_ = Falha::MaisCampos;
    }

    void fecharRegistro()
    {
        if (!registroAtivo_)
            return;
        registroAtivo_ = false;
        // The first record defines the fields; if it had none, no row is made and later records
        // are only counted.
        if (campos_ < 0 && !definirCampos())
            return;
        if (falha_ == Falha::MaisCampos)
            ++resultado_.descartadosPorCampos;
        else if (falha_ == Falha::Aninhamento)
            ++resultado_.descartadosPorAninhamento;
        // A name clash in the first record stops all rows, that record's own included; concluir
        // then throws.
        if (falha_ != Falha::Nenhuma || !erroCampos_.isEmpty())
            return;
        const int linha = proximaLinha();
        // Field i goes to column i + 1 whatever its name; a null value leaves the cell empty.
        for (std::size_t i = 0; i < valores_.size(); ++i)
            if (!valores_[i].nulo)
                tabela_.setCelulaUtf8(int(i) + 1, linha,
                                      std::string_view(textos_).substr(valores_[i].inicio, valores_[i].tamanho));
    }

    // The fields come from the first record; false when it has none.
    bool definirCampos()
    {
        if (filhos_ == 0) {
            semCampos_ = true;
            return false;
        }
        campos_ = filhos_;
        QHash<QString, int> vistos;
        // Case folding makes "Nome" and "nome" clash; the first clash ends the loop and names both
        // fields.
        for (int i = 0; i < campos_ && erroCampos_.isEmpty(); ++i) {
            const QString nome = QString::fromStdString(nomes_[std::size_t(i)]);
            const QString chave = nome.toCaseFolded();
            if (const auto it = vistos.constFind(chave); it != vistos.constEnd())
                erroCampos_ = QStringLiteral("Nome de campo repetido no primeiro registro: \"%1\" e \"%2\" (nomes de "
                                             "campos não distinguem maiúsculas de minúsculas).")
                                  .arg(QString::fromStdString(nomes_[std::size_t(it.value())]), nome);
            else
                vistos.insert(chave, i);
        }
        tabela_.setColumnCount(campos_ + 1);
        reservar();
        return true;
    }

    // Room for about as many records as the file holds, judged by the first one.
    void reservar()
    {
        // The characters read from the root's start to the end of the first record measure one
        // record.
        const qint64 porRegistro = std::max<qint64>(1, leitor_.characterOffset() - inicioPrimeiro_);
        // A file size of 1,000,000 and a first record of 500 give 2000 + 16 = 2016 records, kept
        // between 16 and 2^27.
        const qint64 estimados = std::clamp<qint64>(fluxo_.tamanhoArquivo() / porRegistro + 16, 16, 1 << 27);
        tabela_.setRowCount(int(estimados) + 2);
        tabela_.reservarLinhas(int(estimados) + 2);
        for (std::size_t i = 0; i < valores_.size(); ++i)
            tabela_.reservarBytes(int(i) + 1, std::size_t(estimados) * (valores_[i].tamanho + 1));
    }

    int proximaLinha()
    {
        // Rows double once the estimate runs out, reaching INT32_MAX past 1<<29 instead of
        // overflowing.
        if (proxima_ >= tabela_.rowCount())
            tabela_.setRowCount(proxima_ < (1 << 29) ? proxima_ * 2 : INT32_MAX);
        // The last int row is never handed out, so proxima_ cannot overflow.
        if (proxima_ == INT32_MAX)
            throw ErroEntrada(QStringLiteral("O arquivo XML tem mais registros do que a grade comporta."));
        return proxima_++;
    }

    ResultadoXml concluir()
    {
        if (!erroCampos_.isEmpty())
            throw ErroEntrada(erroCampos_);
        // campos_ still -1 means no record ever ended; it then counts as 0 fields, which marks the
        // document as without records.
        const int campos = std::max(campos_, 0);
        resultado_.campos = campos;
        // Rows are written from 2 on, so this counts them, empty records included.
        resultado_.registros = proxima_ - 2;
        resultado_.semRegistros = campos == 0;
        // Cuts the rows that reservar and proximaLinha added ahead of need.
        tabela_.setRowCount(proxima_);
        tabela_.setColumnCount(campos + 1);
        for (int i = 0; i < campos; ++i) {
            tabela_.setCelulaUtf8(i + 1, 0, nomes_[std::size_t(i)]);
            tabela_.setCelulaUtf8(i + 1, 1, nomes_[std::size_t(i)]);
        }
        return resultado_;
    }

    FluxoXml &fluxo_;
    QXmlStreamReader &leitor_;
    GridDados &tabela_;
    qint64 inicioPrimeiro_; // where the first record starts, to judge the size of all
    ResultadoXml resultado_;

    int campos_ = -1; // not known until the first record ends
    std::vector<std::string> nomes_;
    // Set by the first name clash; no row is written after it and concluir throws it.
    QString erroCampos_;
    // Set when the first child of the root has no fields; each node that follows is then ignored.
    bool semCampos_ = false;
    // Rows 0 and 1 hold the field names that concluir writes.
    int proxima_ = 2;
    int textoAnterior_ = -1; // the level of the text node just read, to join the next one

    bool registroAtivo_ = false;
    int filhos_ = 0;
    Falha falha_ = Falha::Nenhuma;
    std::vector<Valor> valores_;
    std::string textos_;

    int filhosDoCampo_ = 0;
    bool aninhado_ = false;
};

// The text for n things; %1 in it stands for n.
QString contagem(std::int64_t n, const char *singular, const char *plural)
{
    // Singular only for exactly 1; %1, when present, becomes the number in the current locale, so
    // 3 with "os %1 nós seguintes foram ignorados." gives "os 3 nós seguintes foram ignorados.".
    const QString texto = QString::fromUtf8(n == 1 ? singular : plural);
    return texto.contains(QLatin1String("%1")) ? texto.arg(QLocale().toString(qlonglong(n))) : texto;
}

} // namespace

ResultadoXml DomToDataset(FluxoXml &fluxo, GridDados &tabela) { return Conversor(fluxo, tabela).converter(); }

ResultadoXml CopiaXmlParaGrid(GridDados &grade, const QString &caminho, const FuncaoProgresso &progresso)
{
    FluxoXml fluxo(caminho, progresso);
    return CopiaXmlParaGrid(grade, fluxo);
}

ResultadoXml CopiaXmlParaGrid(GridDados &grade, FluxoXml &fluxo)
{
    // Tokens before the root's start tag are passed over, so the Conversor begins on the root.
    while (fluxo.proximo() != QXmlStreamReader::StartElement) {
    }
    // A grid of its own, moved in only on success: an error leaves grade as it was.
    GridDados tabela;
    const ResultadoXml resultado = DomToDataset(fluxo, tabela);
    grade = std::move(tabela);
    return resultado;
}

QString ResultadoXml::aviso() const
{
    // Without records, the notice also tells how many nodes after a childless first child were
    // ignored.
    if (semRegistros) {
        QString texto = QStringLiteral("O arquivo XML não contém registros.");
        if (nosIgnorados > 0)
            texto += QStringLiteral(" O primeiro nó dentro de <%1> não tem campos; ").arg(nomeRaiz)
                     + contagem(nosIgnorados, "o nó seguinte foi ignorado.", "os %1 nós seguintes foram ignorados.");
        return texto;
    }
    const std::int64_t descartados = descartadosPorCampos + descartadosPorAninhamento;
    // Nothing dropped gives no notice, an empty string.
    if (descartados == 0)
        return {};
    QStringList motivos;
    if (descartadosPorCampos > 0)
        motivos << QStringLiteral("%1 com mais campos que o primeiro registro")
                       .arg(QLocale().toString(qlonglong(descartadosPorCampos)));
    if (descartadosPorAninhamento > 0)
        motivos << QStringLiteral("%1 com elementos ou mais de um nó dentro de um campo")
                       .arg(QLocale().toString(qlonglong(descartadosPorAninhamento)));
    // With 1 record dropped for extra fields and 2 for nesting, the count is 3 and both reasons
    // follow the colon.
    return contagem(descartados, "%1 registro do arquivo XML não foi carregado: ",
                    "%1 registros do arquivo XML não foram carregados: ")
           + motivos.join(QStringLiteral(", ")) + QLatin1Char('.');
}
