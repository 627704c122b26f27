// Reading one worksheet part: its cells as display texts, merges, row heights, column
// widths and zoom, in one pass over the stream.

#include "xls/erro_xls.h"
#include "xlsx/eventos_xml.h"
#include "xlsx/partes_xlsx.h"

#include <QDateTime>
#include <cmath>
#include <utility>

namespace xlsx {

namespace {

// The sheet's last row and column, as counts. lerReferencia, the <row> branch and the advance of a
// cell without "r" refuse anything past them, so every index fits the grid.
constexpr int kMaxLinhas = 1048576, kMaxColunas = 16384;
// More cells than this would not fit in memory as a grid anyway; a package can claim them
// in a few megabytes, so they are refused before they are gathered.
constexpr std::size_t kMaxCelulas = std::size_t(64) << 20;

// One cell with content, with indexes from 0. It is moved into the dense grid at linha * colunas +
// coluna once the used range is known.
struct Celula {
    int linha, coluna;
    QString texto;
};

// The cell's "t": how its value is written.
enum class Tipo {
    Numero,
    Compartilhada,
    Embutida,
    Formula,
    Erro,
    Logico,
    Data
};

// Exact, case-sensitive matches. An absent "t" (an empty view), "n" or any unknown value gives
// Numero.
Tipo tipoDaCelula(std::string_view t)
{
    if (t == "s")
        return Tipo::Compartilhada;
    if (t == "inlineStr")
        return Tipo::Embutida;
    if (t == "str")
        return Tipo::Formula;
    if (t == "e")
        return Tipo::Erro;
    if (t == "b")
        return Tipo::Logico;
    if (t == "d")
        return Tipo::Data;
    return Tipo::Numero;
}

struct Colunas {
    int primeira, ultima; // from 0
    double largura;
};

[[noreturn]] void danificada(const QString &parte, const QString &motivo)
{
    throw xls::ErroXls(
        QStringLiteral("A pasta de trabalho do Excel (.xlsx) está danificada: %1 na parte %2.").arg(motivo, parte));
}

// "AB12" -> column 27, row 11 (from 0); false for anything else or beyond the sheet's limits.
bool lerReferencia(std::string_view ref, int &linha, int &coluna)
{
    std::size_t i = 0;
    long long c = 0, l = 0;
    // At most four letters, case folded by | 0x20, where A counts 1. So "AB" gives 1 * 26 + 2 =
    // 28, which is column 27 from 0. At most eight digits keep l from overflowing.
    while (i < ref.size() && unsigned((ref[i] | 0x20) - 'a') < 26u && i < 4)
        c = c * 26 + ((ref[i++] | 0x20) - 'a' + 1);
    const std::size_t letras = i;
    while (i < ref.size() && unsigned(ref[i] - '0') < 10u && i - letras < 8)
        l = l * 10 + (ref[i++] - '0');
    // "$" anchors, a fifth letter, a ninth digit, trailing characters, no letters, no digits and
    // row 0 all fail here.
    if (letras == 0 || i == letras || i != ref.size() || c > kMaxColunas || l < 1 || l > kMaxLinhas)
        return false;
    linha = int(l - 1);
    coluna = int(c - 1);
    return true;
}

// Widths as the spreadsheet shows them: characters of the default font's digit (7
// pixels) after the 5 pixels of cell padding, to two decimals.
double larguraMostrada(double pixels) { return std::max(0.0, std::round((pixels - 5) / 7 * 100) / 100); }
// Characters with margin become pixels, rounded half up. For example, 8.43 gives 59.01 + 0.5,
// truncated to 59, shown as (59 - 5) / 7 = 7.71.
double larguraDeCaracteres(double caracteresComMargem)
{
    return larguraMostrada(std::trunc(caracteresComMargem * 7 + 0.5));
}

// A cell of type "d": an ISO 8601 date and time, as the serial number of the workbook's system.
bool serialDeData(QStringView valor, bool datas1904, double &serial)
{
    // A full date and time is tried first, else a bare time, which needs no base: "12:00:00" gives
    // 0.5.
    const QDateTime dt = QDateTime::fromString(valor.toString(), Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QTime hora = QTime::fromString(valor.toString(), Qt::ISODateWithMs);
        if (!hora.isValid())
            return false;
        serial = hora.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    // Counted from 30 December 1899, 1 March 1900 is day 61, as the 1900 system has it. 1 January
    // 1900 is day 2, which is lowered below to 1.
    const QDate base = datas1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    serial = double(base.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    if (!datas1904 && serial < 61) // the 1900 system counts a 29 February 1900
        serial -= 1;
    return true;
}

// Blanks cut as QString::trimmed() cuts them, for values in ASCII.
std::string_view aparado(std::string_view v)
{
    const auto branco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!v.empty() && branco(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && branco(v.back()))
        v.remove_suffix(1);
    return v;
}

bool ascii(std::string_view v)
{
    for (const char c : v)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString deUtf8(std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); }

// Cells with content, merges, row heights, column ranges, default width and zoom are gathered in
// one pass. Then the merges widen the used range, heights and widths are cut to it, and the texts
// move into a dense row-major grid. Each limit throws xls::ErroXls.
xls::FolhaLida lerFolha(EventosXml &xml, const std::vector<QString> &strings, const Estilos &estilos,
                        xls::FormatadorNumeros &formatador, xls::AvancoLeitura *avanco)
{
    const QString &parte = xml.nomeParte();
    xls::FolhaLida saida;
    const xls::ContextoFormato &ctx = formatador.contexto();
    struct FormatoDoXf {
        const xls::FormatoNumero *formato = nullptr;
        bool inteirosComoDigitos = false; // whole numbers show as their plain digits (General)
    };
    // One slot per xf, filled on first use, plus a last slot shared by every xf outside the table,
    // which uses number format 0.
    std::vector<FormatoDoXf> formatoDoXf(estilos.formatoDoXf.size() + 1);
    auto formato = [&](int xf) -> const FormatoDoXf & {
        const std::size_t i =
            xf >= 0 && std::size_t(xf) < estilos.formatoDoXf.size() ? std::size_t(xf) : estilos.formatoDoXf.size();
        FormatoDoXf &f = formatoDoXf[i];
        if (!f.formato) {
            f.formato = &formatador.formato(i < estilos.formatoDoXf.size() ? estilos.formatoDoXf[i] : 0);
            // Probes General with -12 and 345. When the locale shows both as bare digits, whole
            // values may skip the formatter.
            f.inteirosComoDigitos =
                f.formato->geral() && f.formato->numero(-12, ctx) == u"-12" && f.formato->numero(345, ctx) == u"345";
        }
        return f;
    };

    // Formats can make texts far longer than the cells behind them: the texts of one sheet
    // stay within a budget tied to the part's size.
    const uint64_t limiteCaracteres = std::max<uint64_t>(uint64_t(64) << 20, 32 * xml.tamanho());
    uint64_t caracteres = 0;

    std::vector<Celula> celulas;
    // Room for the cells the part can hold (a cell takes some 20 bytes at least), reserved
    // and not touched: the list never moves while it grows.
    celulas.reserve(std::size_t(std::min<uint64_t>(xml.tamanho() / 24, uint64_t(1) << 24)));
    std::vector<Colunas> colunas;
    // linhas and ncolunas are one past the highest row and column with content. linhaAtual and
    // colunaAtual place rows and cells written without "r".
    int linhas = 0, ncolunas = 0;
    bool emDados = false, vistaLida = false;
    int linhaAtual = -1, colunaAtual = -1;

    // The cell being read.
    bool emCelula = false, emValor = false, temValor = false, temFormula = false, temTextoEmbutido = false;
    int linha = 0, coluna = 0, xf = 0;
    Tipo tipo = Tipo::Numero;
    std::string valor;
    QString textoEmbutido;

    // Runs at </c>. A cell with no <v>, <is> or <f> is dropped without widening the used range. A
    // cell with only a formula enters with an empty text and does widen it.
    auto fecharCelula = [&] {
        emCelula = false;
        if (!temValor && !temTextoEmbutido && !temFormula)
            return; // a formatted empty cell
        QString texto;
        const FormatoDoXf &doXf = formato(xf);
        const xls::FormatoNumero &f = *doXf.formato;
        // Values outside ASCII are read as text, as they come.
        const bool simples = ascii(valor);
        switch (tipo) {
        case Tipo::Compartilhada: {
            // " 3 " selects strings[3]. A bad or out-of-range index, or no <v>, leaves the text
            // empty but keeps the cell.
            const int i = simples ? inteiro(aparado(valor), -1) : inteiro(deUtf8(valor).trimmed(), -1);
            if (temValor && i >= 0 && std::size_t(i) < strings.size())
                texto = f.texto(strings[std::size_t(i)]);
            break;
        }
        case Tipo::Embutida:
            texto = f.texto(textoEmbutido);
            break;
        // Escapes in the stored result are decoded before formatting.
        case Tipo::Formula: {
            QString v = deUtf8(valor);
            decodificarEscapes(v);
            texto = f.texto(v);
            break;
        }
        case Tipo::Erro:
            texto = deUtf8(valor);
            break;
        case Tipo::Logico:
            if (temValor) {
                const QString aparadoV = simples ? QString() : deUtf8(valor).trimmed();
                // Anything but "0" or "false" after trimming is true, "2" included. General shows
                // the locale's words; other formats get 1 or 0.
                const bool v = simples ? aparado(valor) != "0" && aparado(valor) != "false"
                                       : aparadoV != u"0" && aparadoV != u"false";
                texto = f.geral() ? (v ? ctx.verdadeiro : ctx.falso) : f.numero(v ? 1 : 0, ctx);
            }
            break;
        case Tipo::Data: {
            double serial = 0;
            // A value that is no ISO date or time, even an empty one, is shown as written.
            texto =
                serialDeData(deUtf8(valor).trimmed(), ctx.datas1904, serial) ? f.numero(serial, ctx) : deUtf8(valor);
            break;
        }
        case Tipo::Numero:
            if (temValor && !valor.empty()) {
                // NaN marks a value that does not parse, which is shown as written. Under a
                // General format whose probe passed, 42.0 becomes "42" directly; below 1e15 the
                // double holds the integer exactly.
                const double v = simples ? numero(aparado(valor), std::nan(""))
                                         : numero(QStringView(deUtf8(valor).trimmed()), std::nan(""));
                if (std::isnan(v))
                    texto = deUtf8(valor);
                else if (doXf.inteirosComoDigitos && std::fabs(v) < 1e15 && v == std::trunc(v))
                    texto = QString::number(int64_t(v));
                else
                    texto = f.numero(v, ctx);
            }
            break;
        }
        // Counted cell by cell, so a sheet is refused as soon as its texts pass the budget.
        caracteres += uint64_t(texto.size());
        if (caracteres > limiteCaracteres)
            throw xls::ErroXls(
                QStringLiteral(
                    "A planilha é grande demais para ser lida: seus textos passam de %1 milhões de caracteres.")
                    .arg(limiteCaracteres / 1000000));
        linhas = std::max(linhas, linha + 1);
        ncolunas = std::max(ncolunas, coluna + 1);
        if (celulas.size() >= kMaxCelulas)
            throw xls::ErroXls(
                QStringLiteral("A planilha é grande demais para ser lida: tem mais de %1 milhões de células.")
                    .arg(kMaxCelulas / 1000000));
        celulas.push_back({linha, coluna, std::move(texto)});
    };

    while (xml.proximo()) {
        switch (xml.tipo()) {
        case EventosXml::Inicio: {
            const std::string_view nome = xml.nome();
            // Inside a cell only <v>, <f> and <is> matter; a nested <c> opens no cell.
            if (emCelula) {
                if (nome == "v") {
                    emValor = temValor = true;
                    valor.clear(); // keeps its buffer for the next cell
                } else if (nome == "f") {
                    temFormula = true;
                } else if (nome == "is") {
                    textoEmbutido = lerTextoRico(xml);
                    temTextoEmbutido = true;
                }
            } else if (emDados && nome == "c") {
                emCelula = true;
                emValor = temValor = temFormula = temTextoEmbutido = false;
                valor.clear();
                const std::string_view ref = xml.atributo("r");
                if (ref.empty()) {
                    // Without "r", a cell goes one column right of the previous one, so D5 follows
                    // C5. The first such cell in a row is column 0, since <row> resets
                    // colunaAtual. Before any <row>, the row is 0.
                    linha = std::max(linhaAtual, 0);
                    coluna = colunaAtual + 1;
                    if (coluna >= kMaxColunas)
                        danificada(parte, QStringLiteral("uma linha tem células além da última coluna"));
                } else if (!lerReferencia(ref, linha, coluna)) {
                    danificada(parte,
                               QStringLiteral("a referência de célula \"%1\" é inválida").arg(deUtf8(ref).left(40)));
                }
                // Explicit references move colunaAtual too, so cells without "r" continue from a
                // cell of either kind.
                colunaAtual = coluna;
                xf = inteiro(xml.atributo("s"), 0);
                tipo = tipoDaCelula(xml.atributo("t"));
            } else if (emDados && nome == "row") {
                const int r = inteiro(xml.atributo("r"), 0);
                // "r" counts from 1. An absent or invalid one means the next row, so the first
                // such row is -1 + 1 = 0.
                linhaAtual = r >= 1 ? r - 1 : linhaAtual + 1;
                if (linhaAtual >= kMaxLinhas)
                    danificada(parte, QStringLiteral("há linhas além da última linha da planilha"));
                colunaAtual = -1;
                // Hidden rows get height 0. Custom heights are clamped to 0..409.5, with 15 when
                // "ht" does not parse. Other rows get no entry.
                if (valorVerdadeiro(xml.atributo("hidden")))
                    saida.alturasLinhas[linhaAtual] = 0;
                else if (valorVerdadeiro(xml.atributo("customHeight")))
                    saida.alturasLinhas[linhaAtual] = std::clamp(numero(xml.atributo("ht"), 15), 0.0, 409.5);
            } else if (nome == "sheetData") {
                emDados = true;
            } else if (nome == "col") {
                // "min" and "max" count from 1, and "max" is capped at the last column. Ranges
                // with no width, a min below 1 or a max under min are dropped.
                const int primeira = inteiro(xml.atributo("min"), 0) - 1;
                const int ultima = std::min(inteiro(xml.atributo("max"), 0), kMaxColunas) - 1;
                const std::string_view largura = xml.atributo("width");
                if (primeira >= 0 && ultima >= primeira && !largura.empty())
                    colunas.push_back({primeira, ultima,
                                       valorVerdadeiro(xml.atributo("hidden"))
                                           ? 0.0
                                           : larguraDeCaracteres(std::clamp(numero(largura, 0), 0.0, 255.0))});
            } else if (nome == "sheetFormatPr") {
                const std::string_view padrao = xml.atributo("defaultColWidth");
                if (!padrao.empty()) {
                    saida.larguraPadraoColunas = larguraDeCaracteres(std::clamp(numero(padrao, 8.43), 0.0, 255.0));
                } else {
                    // Characters of the digit plus padding, the whole rounded up to 8 pixels.
                    const int base = std::clamp(inteiro(xml.atributo("baseColWidth"), 8), 0, 255);
                    // With base 8: 8 * 7 + 5 = 61, plus 7 and divided by 8 gives 8, and times 8 is
                    // 64 pixels, shown as 8.43.
                    saida.larguraPadraoColunas = larguraMostrada((base * 7 + 5 + 7) / 8 * 8);
                }
            } else if (nome == "sheetView" && !vistaLida) {
                vistaLida = true;
                // Only the first <sheetView> counts. Zoom defaults to 100 and is clamped to
                // 10..400.
                saida.zoomPorCento = std::clamp(inteiro(xml.atributo("zoomScale"), 100), 10, 400);
            } else if (nome == "mergeCell") {
                const std::string_view ref = xml.atributo("ref");
                const std::size_t doisPontos = ref.find(':');
                xls::Mesclagem m;
                // Both ends must parse, so a single cell without ':' or with a leading ':' is
                // skipped. "C3:A1" is stored as A1:C3.
                if (doisPontos != std::string_view::npos && doisPontos > 0
                    && lerReferencia(ref.substr(0, doisPontos), m.primeiraLinha, m.primeiraColuna)
                    && lerReferencia(ref.substr(doisPontos + 1), m.ultimaLinha, m.ultimaColuna)) {
                    if (m.primeiraLinha > m.ultimaLinha)
                        std::swap(m.primeiraLinha, m.ultimaLinha);
                    if (m.primeiraColuna > m.ultimaColuna)
                        std::swap(m.primeiraColuna, m.ultimaColuna);
                    saida.mesclagens.push_back(m);
                }
            }
            break;
        }
        case EventosXml::Fim: {
            const std::string_view nome = xml.nome();
            // Texts are kept only between <v> and </v>, so those inside <f> or anywhere else never
            // reach a cell.
            if (emCelula && nome == "v")
                emValor = false;
            else if (emCelula && nome == "c")
                fecharCelula();
            else if (nome == "sheetData")
                emDados = false;
            break;
        }
        case EventosXml::Texto:
            if (emValor)
                valor += xml.conteudo();
            break;
        }
    }

    // Merges reaching past the last cell with content widen the grid so that it holds their area.
    for (const xls::Mesclagem &m : saida.mesclagens) {
        linhas = std::max(linhas, m.ultimaLinha + 1);
        ncolunas = std::max(ncolunas, m.ultimaColuna + 1);
    }
    // Sizes of rows and columns outside the used range change nothing of what is shown.
    std::erase_if(saida.alturasLinhas, [&](const auto &a) { return a.first >= linhas; });
    // A later range wins over an earlier one; each column is given its width once, however
    // many ranges cover it.
    std::vector<int> proximaLivre(std::size_t(ncolunas) + 1);
    for (int i = 0; i <= ncolunas; ++i)
        proximaLivre[std::size_t(i)] = i;
    // Follows the links to the first column at or after i that has no width yet, then points each
    // visited entry straight at it. Index ncolunas is never assigned, so each lookup ends.
    auto livre = [&](int i) {
        int raiz = i;
        while (proximaLivre[std::size_t(raiz)] != raiz)
            raiz = proximaLivre[std::size_t(raiz)];
        while (proximaLivre[std::size_t(i)] != raiz)
            i = std::exchange(proximaLivre[std::size_t(i)], raiz);
        return raiz;
    };
    // The last range is taken first, and each column it sets is linked to the next so that earlier
    // ranges step over it. With [0,5] then [2,3], [2,3] sets 2 and 3, then [0,5] sets 0, 1, 4 and
    // 5.
    for (auto c = colunas.rbegin(); c != colunas.rend(); ++c)
        for (int col = livre(std::min(c->primeira, ncolunas)); col <= std::min(c->ultima, ncolunas - 1);
             col = livre(col)) {
            saida.largurasColunas[col] = c->largura;
            proximaLivre[std::size_t(col)] = col + 1;
        }
    if (linhas == 0 || ncolunas == 0)
        return saida;
    // The grid is dense: a few cells far apart would make it huge. Allow what the part's
    // size could plausibly describe.
    const uint64_t total = uint64_t(linhas) * uint64_t(ncolunas);
    // The grid may hold up to 2,097,152 cells, or as many cells as the part has bytes, but never
    // more than kMaxCelulas. So a 1 KB part with one cell at XFD1048576 is refused.
    if (total > std::max<uint64_t>(uint64_t(1) << 21, xml.tamanho()) || total > kMaxCelulas)
        throw xls::ErroXls(QStringLiteral("A planilha é grande demais para ser lida: %1 linhas por %2 colunas.")
                               .arg(linhas)
                               .arg(ncolunas));
    saida.linhas = linhas;
    saida.colunas = ncolunas;
    saida.textos.resize(std::size_t(total));
    for (std::size_t i = 0; i < celulas.size(); ++i) {
        // avanco->manter() is called every 65536 cells, since this copy expands no bytes.
        if (avanco && i % 65536 == 0)
            avanco->manter();
        Celula &c = celulas[i];
        // Of two cells at one reference, the later one in the part wins.
        saida.textos[std::size_t(c.linha) * std::size_t(ncolunas) + std::size_t(c.coluna)] = std::move(c.texto);
    }
    return saida;
}

} // namespace

// The scanner goes first. On ForaDaVarredura, lerFolha runs again over the full reader; all its
// state is local, so the second run starts clean.
xls::FolhaLida lerFolhaXlsx(const PacoteZip &pacote, const QString &parte, const std::vector<QString> &strings,
                            const Estilos &estilos, xls::FormatadorNumeros &formatador)
{
    return lerParte(pacote, parte,
                    [&](EventosXml &xml) { return lerFolha(xml, strings, estilos, formatador, pacote.avanco()); });
}

} // namespace xlsx
