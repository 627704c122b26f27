// plandora-lote template: the stored templates of the data server listed, shown, and a new
// one saved from an input file and the options, as the window would save it.

#include "lote/aplicacao_rede.h"
#include "templates/busca_template.h"
#include "servicos/biblioteca.h"
#include "lote/carga_entrada.h"
#include "lote/entrada_aninhada.h"
#include "templates/texto_registros.h"
#include "templates/cliente_template.h"
#include "layout/config_dados_saida.h"
#include "lote/lote_comum.h"
#include "templates/registro_template.h"
#include "lote/template_lote.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The rows of the table as records; 0, else the exit status (reason on standard error).
int lerTodos(QList<TTemplateVO> &lista)
{
    // Set up before the table client and kept alive for the whole reading.
    AplicacaoRede aplicacao;
    try {
        ClienteTabelaTemplate tabela;
        tabela.abrir();
        // Each row is made current with irPara and then read into a record, in row order from 0 to
        // linhas()-1.
        for (int i = 0; i < tabela.linhas(); ++i) {
            tabela.irPara(i);
            lista << LerTemplateDaLinha(tabela);
        }
        return 0;
    } catch (const ErroDados &e) {
        // falhaDoServidor returns 1 for a refused request and kStatusServidor for other data
        // errors.
        return falhaDoServidor(e);
    }
}

// A cell of the listing: control characters (a tab, a line break) shown as a blank.
QString celula(const QString &texto)
{
    // Compiled once. Every C0 control and DEL becomes one space, so the length is kept: "a\tb"
    // becomes "a b", and a tab never splits a column.
    static const QRegularExpression controle(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return QString(texto).replace(controle, QStringLiteral(" "));
}

// Prints a header and one row per stored template, aligned for a terminal and tab-separated
// otherwise.
int listar()
{
    QList<TTemplateVO> lista;
    if (const int status = lerTodos(lista))
        return status;
    QList<QStringList> linhas{
        {QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Dono"), QStringLiteral("Alterado em")}};
    // An empty owner and an AlteradoEm of 0 or less both show as "-"; other times are given as
    // seconds since the epoch and shown in local time.
    for (const TTemplateVO &t : lista)
        linhas.append({QString::number(t.Id), celula(t.Nome), t.Dono.isEmpty() ? QStringLiteral("-") : celula(t.Dono),
                       t.AlteradoEm > 0 ? QDateTime::fromSecsSinceEpoch(t.AlteradoEm).toString("yyyy-MM-dd HH:mm")
                                        : QStringLiteral("-")});
    QString texto;
    // Aligned columns go to a terminal; a pipe or a file gets one tab-separated line per row,
    // which is easier for other programs to split.
    if (isatty(1) == 1) {
        // Each width is the longest cell of its column, header included.
        QList<qsizetype> larguras(4, 0);
        for (const QStringList &l : linhas)
            for (int c = 0; c < 4; ++c)
                larguras[c] = std::max(larguras[c], l[c].size());
        for (const QStringList &l : linhas) {
            // The ID column is right-aligned and the other columns are left-aligned, with two
            // spaces between columns.
            QString linha = l[0].rightJustified(larguras[0]);
            for (int c = 1; c < 4; ++c)
                linha += QStringLiteral("  ") + l[c].leftJustified(larguras[c]);
            texto += linha.trimmed() + QLatin1Char('\n');
        }
    } else {
        // Nome and Dono went through celula, and the ID and date cannot hold a tab, so each tab
        // here is a column break.
        for (const QStringList &l : linhas)
            texto += l.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // escreverSaida has already reported a failed write, so only the status is left to return.
    return escreverSaida(texto.toUtf8()) ? 0 : 1;
}

// Adds the list item to a stored index: "2" with the separator list gives "2 (|)". Text that is
// not a number, or an index outside the list such as "7", is returned unchanged.
QString itemDescrito(const QString &indice, const QStringList &itens)
{
    bool ok = false;
    const int i = indice.toInt(&ok);
    return ok && i >= 0 && i < itens.size() ? QStringLiteral("%1 (%2)").arg(indice, itens[i]) : indice;
}

int mostrar(const QString &idOuNome)
{
    TTemplateVO t;
    // BuscarTemplate has already reported why no template was found.
    if (const int status = BuscarTemplate(idOuNome, t))
        return status;
    const QString texto =
        QStringLiteral("ID: %1\nNome: %2\nID Usuário: %3\nMD5 Usuário: %4\nMD5 Nome: %5\nFormato de Entrada: %6\n"
                       "Formato de Saída: %7\nNome da Tabela: %8\nNome do Nó Raiz: %9\n")
            .arg(QString::number(t.Id), t.Nome, QString::number(t.IdUsuario), t.Md5IdUsuario, t.Md5Nome,
                 t.FormatoEntrada, t.FormatoSaida, t.NomeTabela, t.NomeNoRaiz)
        + QStringLiteral("Separador: %1\nDelimitador: %2\nInserir Campos: %3\nConfigurações:\n")
              .arg(itemDescrito(t.Separador, {QStringLiteral("vírgula, o padrão"), QStringLiteral(","),
                                              QStringLiteral("|"), QStringLiteral(";")}),
                   itemDescrito(t.Delimitador, {QStringLiteral("nenhum"), QStringLiteral("'"), QStringLiteral("\"")}),
                   t.InserirCampos);
    // The stored configuration text follows its heading as is, with no recoding.
    return escreverSaida(texto.toUtf8() + t.Configuracoes.toUtf8()) ? 0 : 1;
}

// The name comes first; the options and the input file follow it.
int salvar(const QStringList &argumentos)
{
    // A first argument that starts with "--" would be an option, so the name is missing.
    if (argumentos.isEmpty() || argumentos.first().startsWith(QLatin1String("--")))
        return usoErrado("falta o NOME do template");
    const QString nome = argumentos.first();
    ArgumentosLidos lidos;
    QString motivo;
    // --incluir-campos is the only flag; every other option listed here takes a value, and so do
    // the nested-reading options.
    if (!LerArgumentos(argumentos.mid(1),
                       QStringList{QStringLiteral("--saida"), QStringLiteral("--formato"), QStringLiteral("--layout"),
                        QStringLiteral("--separador"), QStringLiteral("--delimitador"), QStringLiteral("--tabela")}
                           + OpcoesAninhadasComValor(),
                       {QStringLiteral("--incluir-campos")}, lidos, motivo))
        return usoErrado(motivo);
    OpcoesTemplate opcoes;
    opcoes.formatoSaida = lidos.valor(QStringLiteral("--saida"));
    // A missing --saida reads as empty, which is not in the list, so the option is required.
    if (!QStringList{"TEXT", "EXCEL", "SQL", "JSON", "XML"}.contains(opcoes.formatoSaida))
        return usoErrado("--saida precisa ser TEXT, EXCEL, SQL, JSON ou XML");
    // The items of the window's lists: the first is the caption.
    const QStringList separadores{QString(), QStringLiteral(","), QStringLiteral("|"), QStringLiteral(";")};
    const QStringList delimitadores{QString(), QStringLiteral("'"), QStringLiteral("\"")};
    // The stored item is the position in the list. An absent option reads as empty and matches the
    // caption at 0, and "|" gives 2, which is the numbering itemDescrito shows in mostrar.
    opcoes.itemSeparador = int(separadores.indexOf(lidos.valor(QStringLiteral("--separador"))));
    if (opcoes.itemSeparador < 0)
        return usoErrado("--separador precisa ser , | ou ;");
    opcoes.itemDelimitador = int(delimitadores.indexOf(lidos.valor(QStringLiteral("--delimitador"))));
    if (opcoes.itemDelimitador < 0)
        return usoErrado("--delimitador precisa ser ' ou \"");
    opcoes.nomeTabela = lidos.valor(QStringLiteral("--tabela"));
    opcoes.incluirCampos = lidos.tem(QStringLiteral("--incluir-campos"));
    const QString codigo = lidos.valor(QStringLiteral("--formato"));
    const std::optional<FormatoEntrada> pedido = FormatoEntradaDoCodigo(codigo);
    // A code that was given but is unknown is a usage error. With no code, the format comes from
    // the file name.
    if (!codigo.isEmpty() && !pedido)
        return usoErrado("formato desconhecido");
    const FormatoEntrada formato = pedido.value_or(FormatoDoArquivo(lidos.arquivo));

    QString arquivo = lidos.arquivo;
    if (!ResolverEntradaPadrao(arquivo))
        return 1;
    const RegistrosAninhados registros = RegistrosDosArgumentos(lidos);
    GridDados grade;
    // The input is loaded even when --layout is given, because registro.FormatoEntrada and the
    // nested reading come from it.
    if (!CarregarEntradaLote(grade, arquivo, formato, {}, registros))
        return 1;
    TabelaMapeamento tabela;
    const QString layout = lidos.valor(QStringLiteral("--layout"));
    // With no --layout, the table is built from the loaded grid in the same way as the layout
    // command builds it.
    if (layout.isEmpty())
        MontarConfigDadosSaida(tabela, &grade);
    else if (!LerLayoutArquivo(layout, tabela))
        return 1;

    TTemplateVO registro;
    registro.FormatoEntrada = CodigoFormato(formato);
    registro.Nome = nome;
    registro.Md5Nome = GerarMD5(nome);
    PreencherTemplate(registro, opcoes, tabela);
    // This runs after PreencherTemplate, so the text for --registro and --levar is appended to the
    // configuration it wrote and is kept with the template.
    registro.Configuracoes += EscreverRegistrosNoTexto({registros.registro, registros.levar});
    AplicacaoRede aplicacao;
    try {
        ClienteTabelaTemplate t;
        // A new row is opened, filled and sent, and only then read back for the ID it was given.
        t.inserir();
        GravarTemplateNaLinha(t, registro, registro.Nome, registro.Md5Nome);
        t.aplicarAtualizacoes();
        // The message goes to standard error and only the ID goes to standard output, so a script
        // can capture it.
        escreverErro(
            QStringLiteral("Template \"%1\" salvo com o ID %2.").arg(nome).arg(t.campoInteiro(QStringLiteral("ID"))));
        return escreverSaida(QByteArray::number(t.campoInteiro(QStringLiteral("ID"))) + '\n') ? 0 : 1;
    } catch (const ErroDados &e) {
        return falhaDoServidor(e);
    }
}

// Runs mudanca on the stored template idOuNome (as BuscarTemplate finds it), made the
// table client's current row; says on standard error what was done.
int mudarTemplate(const QString &idOuNome,
                  const std::function<QString(ClienteTabelaTemplate &, const TTemplateVO &)> &mudanca)
{
    // The template is found with a full reading of the table, and a second client then looks it up
    // by ID. It can disappear between the two, which is reported below.
    TTemplateVO t;
    if (const int status = BuscarTemplate(idOuNome, t))
        return status;
    AplicacaoRede aplicacao;
    try {
        ClienteTabelaTemplate tabela;
        tabela.abrir();
        if (!tabela.localizar(t.Id)) {
            escreverErro(QStringLiteral("O template de ID %1 não existe mais no servidor.").arg(t.Id));
            return 1;
        }
        // The text returned by mudanca is reported. A data error thrown inside mudanca is caught
        // below.
        escreverErro(mudanca(tabela, t));
        return 0;
    } catch (const ErroDados &e) {
        return falhaDoServidor(e);
    }
}

// Deletes the current row that mudarTemplate found by ID and reports the name and ID.
int excluir(const QString &idOuNome)
{
    return mudarTemplate(idOuNome, [](ClienteTabelaTemplate &tabela, const TTemplateVO &t) {
        tabela.excluirAtual();
        return QStringLiteral("Template \"%1\" (ID %2) excluído.").arg(t.Nome).arg(t.Id);
    });
}

int renomear(const QString &idOuNome, const QString &novo)
{
    // A blank name is refused before any server call.
    if (novo.trimmed().isEmpty())
        return usoErrado("o NOVO_NOME não pode ser vazio");
    return mudarTemplate(idOuNome, [&novo](ClienteTabelaTemplate &tabela, const TTemplateVO &t) {
        tabela.editar();
        // NOME and MD5_NOME are written together, as salvar writes them, so that the hash always
        // matches the name.
        tabela.definirCampo(QStringLiteral("NOME"), novo);
        tabela.definirCampo(QStringLiteral("MD5_NOME"), GerarMD5(novo));
        tabela.aplicarAtualizacoes();
        return QStringLiteral("Template \"%1\" (ID %2) agora se chama \"%3\".").arg(t.Nome).arg(t.Id).arg(novo);
    });
}

} // namespace

// Reads every row and lets EscolherTemplate pick one by ID or name. Its refusal text is reported,
// with status 1.
int BuscarTemplate(const QString &idOuNome, TTemplateVO &registro)
{
    QList<TTemplateVO> lista;
    if (const int status = lerTodos(lista))
        return status;
    const TemplateEscolhido escolhido = EscolherTemplate(lista, idOuNome);
    if (!escolhido.modelo) {
        escreverErro(escolhido.recusa);
        return 1;
    }
    registro = *escolhido.modelo;
    return 0;
}

// Each subcommand needs its exact argument count, except salvar, which checks its own arguments.
// Anything else gets the usage line and status 2.
int comandoTemplate(const QStringList &argumentos)
{
    const QString sub = argumentos.value(0);
    if (sub == QLatin1String("listar") && argumentos.size() == 1)
        return listar();
    if (sub == QLatin1String("mostrar") && argumentos.size() == 2)
        return mostrar(argumentos[1]);
    if (sub == QLatin1String("salvar"))
        return salvar(argumentos.mid(1));
    if (sub == QLatin1String("excluir") && argumentos.size() == 2)
        return excluir(argumentos[1]);
    if (sub == QLatin1String("renomear") && argumentos.size() == 3)
        return renomear(argumentos[1], argumentos[2]);
    return usoErrado("use template listar, template mostrar ID|NOME, template salvar NOME ARQUIVO --saida F, "
                     "template excluir ID|NOME ou template renomear ID|NOME NOVO_NOME");
}
