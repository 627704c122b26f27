// Opening a workbook: from the package's relationships to its first worksheet, with the
// styles and shared strings it uses.

#include "xlsx/leitor_xlsx.h"

#include "xls/erro_xls.h"
#include "xlsx/partes_xlsx.h"
#include "xlsx/relacoes_pacote.h"

#include <algorithm>

namespace xlsx {

namespace {

// Name and relationship id of one <sheet>, in the workbook's order.
struct FolhaDaPasta {
    QString nome, id;
};

struct Pasta {
    bool datas1904 = false;
    std::vector<FolhaDaPasta> folhas;
};

// Reads every start element of the workbook part. A later workbookPr overrides an earlier one, and
// every <sheet> is kept in order, even without a name or id.
Pasta lerPasta(const PacoteZip &pacote, const QString &parte)
{
    Pasta pasta;
    XmlParte xml(pacote, parte);
    while (xml.proximo()) {
        if (xml.inicio(QLatin1StringView("workbookPr")))
            pasta.datas1904 = valorVerdadeiro(xml.atributo(QLatin1StringView("date1904")));
        else if (xml.inicio(QLatin1StringView("sheet")))
            pasta.folhas.push_back(
                {xml.atributo(QLatin1StringView("name")).toString(), xml.atributo(QLatin1StringView("id")).toString()});
    }
    return pasta;
}

// Returns the first internal relation of this type, or nullptr; external ones are skipped.
const Relacao *relacaoDoTipo(const std::vector<Relacao> &relacoes, QLatin1StringView tipo)
{
    for (const Relacao &r : relacoes)
        if (!r.externa && tipoRelacao(r.tipo, tipo))
            return &r;
    return nullptr;
}

QString naoEhPasta()
{
    return QStringLiteral(
        "O arquivo não é uma pasta de trabalho do Excel (.xlsx): o pacote não aponta para uma pasta de trabalho.");
}

} // namespace

// The package's relations lead to the workbook, and the workbook's relations lead to its first
// worksheet, styles and shared strings. The strings are read whole before the sheet, whose cells
// need them.
xls::FolhaLida lerPrimeiraFolha(const QString &arquivo, const QLocale &locale, const xls::ProgressoLeitura &progresso)
{
    xls::AvancoLeitura avanco(progresso);
    PacoteZip pacote(arquivo);
    if (progresso)
        pacote.acompanhar(&avanco);
    const Relacao *principal = nullptr;
    const std::vector<Relacao> doPacote = lerRelacoes(pacote, QString());
    principal = relacaoDoTipo(doPacote, QLatin1StringView("officeDocument"));
    if (!principal)
        throw xls::ErroXls(naoEhPasta());
    const QString partePasta = resolverAlvo(QString(), principal->alvo);
    if (!pacote.existe(partePasta))
        throw xls::ErroXls(naoEhPasta());
    const Pasta pasta = lerPasta(pacote, partePasta);
    const std::vector<Relacao> daPasta = lerRelacoes(pacote, partePasta);

    // The first sheet in the workbook's order that is a worksheet (not a chart sheet).
    const Relacao *folha = nullptr;
    QString nomeFolha;
    // Sheets are tried in workbook order, each against all relations. The first internal worksheet
    // relation whose id matches wins, so chart sheets are passed over.
    for (const FolhaDaPasta &f : pasta.folhas) {
        for (const Relacao &r : daPasta)
            if (r.id == f.id && !r.externa && tipoRelacao(r.tipo, QLatin1StringView("worksheet"))) {
                folha = &r;
                nomeFolha = f.nome;
                break;
            }
        if (folha)
            break;
    }
    // Sheets listed with no worksheet relation at all are taken as damage, and the first sheet is
    // named. Otherwise, when nothing matched, the workbook is said to have no worksheet.
    if (!folha && !pasta.folhas.empty() && std::none_of(daPasta.begin(), daPasta.end(), [](const Relacao &r) {
            return tipoRelacao(r.tipo, QLatin1StringView("worksheet"));
        }))
        throw xls::ErroXls(
            QStringLiteral("A pasta de trabalho do Excel (.xlsx) está danificada: a relação da planilha \"%1\" "
                           "não foi encontrada.")
                .arg(pasta.folhas.front().nome));
    if (!folha)
        throw xls::ErroXls(QStringLiteral("A pasta de trabalho não tem nenhuma planilha."));
    const QString parteFolha = resolverAlvo(partePasta, folha->alvo);
    // Part names are not case-sensitive, so this comparison is not either.
    if (parteFolha.compare(partePasta, Qt::CaseInsensitive) == 0)
        throw xls::ErroXls(QStringLiteral("A pasta de trabalho do Excel (.xlsx) está danificada: a planilha aponta "
                                          "para a própria pasta de trabalho."));

    Estilos estilos;
    // Styles and shared strings that resolve to the workbook or to the sheet are ignored; estilos
    // then stays default and strings stays empty.
    if (const Relacao *r = relacaoDoTipo(daPasta, QLatin1StringView("styles")))
        if (const QString parte = resolverAlvo(partePasta, r->alvo); parte != partePasta && parte != parteFolha)
            estilos = lerEstilos(pacote, parte);
    // The bar follows the bytes of the two large parts: the shared strings, then the sheet.
    QString parteStrings;
    if (const Relacao *r = relacaoDoTipo(daPasta, QLatin1StringView("sharedStrings")))
        if (const QString parte = resolverAlvo(partePasta, r->alvo); parte != partePasta && parte != parteFolha)
            parteStrings = parte;
    const uint64_t bytesStrings = parteStrings.isEmpty() ? 0 : pacote.tamanho(parteStrings);
    const uint64_t bytesFolha = pacote.tamanho(parteFolha);
    // Per mille of the bar given to the strings: 3 MB of strings and 1 MB of sheet give 750. The
    // max keeps a zero total from dividing by zero.
    const int aposStrings = int(1000 * bytesStrings / std::max<uint64_t>(1, bytesStrings + bytesFolha));
    std::vector<QString> strings;
    if (!parteStrings.isEmpty()) {
        avanco.etapa(0, bytesStrings, 0, aposStrings);
        strings = lerStringsCompartilhadas(pacote, parteStrings);
    }
    avanco.etapa(0, bytesFolha, aposStrings, 1000);

    // Custom formats are defined before the sheet is read, since its cells are formatted during
    // the pass.
    xls::FormatadorNumeros formatador(locale, pasta.datas1904);
    for (const auto &[indice, codigo] : estilos.formatos)
        formatador.definir(indice, codigo);
    xls::FolhaLida lida = lerFolhaXlsx(pacote, parteFolha, strings, estilos, formatador);
    lida.nome = nomeFolha;
    avanco.concluir();
    return lida;
}

} // namespace xlsx
