// plandora-lote converter: what "Processar Arquivo" then "Salvar Arquivo" do in the
// window, with the options on the command line and the mapping table from a file.

#include "lote/arquivo_mapeado.h"
#include "lote/carga_entrada.h"
#include "lote/entrada_aninhada.h"
#include "templates/texto_registros.h"
#include "processamento/conversao_direta.h"
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/leitura_texto.h"
#include "layout/config_dados_saida.h"
#include "xls/escritor_xls.h"
#include "xlsx/escritor_xlsx.h"
#include "processamento/geracao_plano.h"
#include "lote/lote_comum.h"
#include "processamento/planilha_saida.h"
#include "processamento/processamento_local.h"
#include "lote/progresso_terminal.h"
#include "templates/registro_template.h"
#include "lote/template_lote.h"
#include "templates/texto_grade.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <unistd.h>
#include <utility>

namespace {

const QString kSaidaPadrao = QStringLiteral("-"); // -o -: standard output

struct Pedido {
    QString arquivo, formatoEntrada, formatoSaida, layout, destino;
    std::optional<QString> textoLayout; // the mapping of a stored template
    ParametrosSaida parametros;
    bool semCabecalho = false, dividirPlanilhas = false;
    RegistrosAninhados registros;
    QStringList seguintes; // more input files or folders (with a record path)
};

using EscritaTexto = std::function<DesfechoGravacao(QIODevice &destino, bool utf8)>;

// Text and SQL output: escrever writes it in the code page and, only if a character does
// not fit, again as UTF-8; once more when it finds its input was no UTF-8 (it decodes it
// then, and never says so twice). A file is replaced only once all went well; what goes
// to standard output is gathered first, since it cannot be taken back.
bool gravarTexto(const Pedido &pedido, const EscritaTexto &escrever)
{
    for (bool utf8 = false;;) {
        QBuffer memoria;
        QSaveFile arquivo(pedido.destino);
        QIODevice &destino = pedido.destino.isEmpty() ? static_cast<QIODevice &>(memoria) : arquivo;
        if (!destino.open(QIODevice::WriteOnly)) {
            escreverErro(
                QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(pedido.destino, destino.errorString()));
            return false;
        }
        const DesfechoGravacao desfecho = escrever(destino, utf8);
        if (desfecho == DesfechoGravacao::FalhaDeEscrita) {
            escreverErro(QStringLiteral("Não foi possível gravar a saída: %1").arg(destino.errorString()));
            return false;
        }
        if (desfecho == DesfechoGravacao::ForaDaPagina || desfecho == DesfechoGravacao::ForaDoUtf8) {
            if (!pedido.destino.isEmpty())
                arquivo.cancelWriting();
            if (desfecho == DesfechoGravacao::ForaDaPagina && std::exchange(utf8, true))
                return false; // (UTF-8 holds every character)
            continue;
        }
        if (pedido.destino.isEmpty())
            return escreverSaida(memoria.data());
        if (!arquivo.commit()) {
            escreverErro(
                QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(pedido.destino, arquivo.errorString()));
            return false;
        }
        escreverErro(MensagemArquivoSalvo(pedido.destino, utf8));
        return true;
    }
}

bool gravarExcel(const Pedido &pedido, const EntradaPlano &entrada, const TabelaMapeamento &config)
{
    GridDados gradeSaida;
    PreencherGradeSaida(gradeSaida, [&](const ReceptorCampos &receptor) {
        GerarCamposDoPlano(pedido.parametros, config, entrada, receptor);
    });
    const bool emXlsx = pedido.destino != kSaidaPadrao && CaminhoXlsx(pedido.destino);
    const bool dividir = gradeSaida.rowCount() - 1 > (emXlsx ? xlsx::kMaxLinhas : xls::kMaxLinhas);
    if (dividir && !pedido.dividirPlanilhas) {
        escreverErro(emXlsx
                         ? QStringLiteral("A saída tem %L1 linhas, mais do que uma planilha do Excel comporta "
                                          "(1.048.576). Use --dividir-planilhas para gravá-la em várias planilhas.")
                               .arg(gradeSaida.rowCount() - 1)
                         : QStringLiteral("A saída tem %L1 linhas, mais do que uma planilha do Excel 97–2003 comporta "
                                          "(65.536). Use --dividir-planilhas para gravá-la em várias planilhas.")
                               .arg(gradeSaida.rowCount() - 1));
        return false;
    }
    if (emXlsx) {
        const QStringList nomes = GravarGradeEmFolhasXlsx(pedido.destino, gradeSaida, pedido.parametros.IncluirCampos);
        escreverErro(MensagemArquivoSalvo(pedido.destino, false, nomes));
        return true;
    }
    if (pedido.destino != kSaidaPadrao) {
        const QStringList nomes = GravarGradeEmFolhas(pedido.destino, gradeSaida, pedido.parametros.IncluirCampos);
        escreverErro(MensagemArquivoSalvo(pedido.destino, false, nomes));
        return true;
    }
    // A new workbook, built in a temporary folder and then sent whole.
    QTemporaryDir pasta;
    QFile pronta(pasta.filePath(QStringLiteral("saida.xls")));
    if (!pasta.isValid()) {
        escreverErro(QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(pasta.errorString()));
        return false;
    }
    GravarGradeEmFolhas(pronta.fileName(), gradeSaida, pedido.parametros.IncluirCampos);
    if (!pronta.open(QIODevice::ReadOnly)) {
        escreverErro(QStringLiteral("Não foi possível ler a planilha gravada: %1").arg(pronta.errorString()));
        return false;
    }
    return escreverSaida(pronta.readAll());
}

// Delimited text to text or SQL with a layout file goes straight from the file, without
// the grid. Returns the exit status.
int converterDireto(const Pedido &pedido, FormatoEntrada formatoEntrada, const TabelaMapeamento &config,
                    ProgressoTerminal &progresso)
{
    int status = 1;
    const QString falha = FalhaDoPasso([&] {
        try {
            // A file already in UTF-8 (or plain ASCII) is converted where it lies, checked
            // piece by piece on the way; one that turns out not to be is decoded and goes again.
            const ArquivoMapeado mapeado(pedido.arquivo);
            const std::optional<std::size_t> inicio =
                mapeado.bytes().empty() ? std::nullopt : InicioDoTextoSeForUtf8(mapeado.bytes());
            TextoArquivo lido = inicio ? TextoArquivo() : LerArquivoTexto(pedido.arquivo);
            std::string_view texto = inicio ? mapeado.bytes().substr(*inicio) : lido.texto();
            bool verificar = inicio.has_value();
            progresso.etapa(QStringLiteral("Convertendo"));
            QStringList avisos;
            const auto escrever = [&](QIODevice &destino, bool utf8) {
                const DesfechoGravacao desfecho = ConverterTextoDireto(
                    texto, config, pedido.parametros, pedido.semCabecalho, destino, utf8,
                    [&progresso](int porMil) { progresso(porMil); }, verificar, &avisos);
                if (desfecho == DesfechoGravacao::ForaDoUtf8) {
                    lido = LerArquivoTexto(pedido.arquivo);
                    texto = lido.texto();
                    verificar = false;
                }
                return desfecho;
            };
            status = gravarTexto(pedido, escrever) ? 0 : 1;
            for (const QString &aviso : avisos) // as a load into the grid tells them
                escreverErro(aviso);
        } catch (const ErroEntrada &erro) {
            escreverErro(MensagemErroEntrada(formatoEntrada, erro.mensagem()));
        }
    });
    if (!falha.isNull())
        escreverErro(falha);
    return status;
}

int converterGrade(const Pedido &pedido, const GridDados &grade, TabelaMapeamento &config,
                   ProgressoTerminal &progresso);

// The mapping table of a stored template or of --layout; false (reason on standard error)
// when the layout file cannot be read.
bool lerConfig(const Pedido &pedido, TabelaMapeamento &config)
{
    if (pedido.textoLayout)
        LerTextoGrade(*pedido.textoLayout, config);
    return pedido.layout.isEmpty() || LerLayoutArquivo(pedido.layout, config);
}

// Nested XML or JSON by a record path: every file given, and every file of a folder of
// the format, into one grid and one output.
int converterAninhado(const Pedido &pedido)
{
    std::optional<FormatoEntrada> formato = FormatoEntradaDoCodigo(pedido.formatoEntrada);
    if (!formato && !QFileInfo(pedido.arquivo).isDir())
        formato = FormatoDoArquivo(pedido.arquivo);
    QStringList arquivos;
    QString erro;
    if (!ArquivosDeEntrada(QStringList{pedido.arquivo} + pedido.seguintes, formato, arquivos, erro)) {
        escreverErro(erro);
        return 1;
    }
    ProgressoTerminal progresso(QStringLiteral("Carregando"));
    TabelaMapeamento config;
    if (!lerConfig(pedido, config))
        return 1;
    GridDados grade;
    if (!CarregarEntradasAninhadasLote(grade, arquivos, *formato, pedido.registros,
                                       [&progresso](int porMil) { progresso(porMil); }))
        return 1;
    return converterGrade(pedido, grade, config, progresso);
}

int converter(Pedido pedido)
{
    if (const QString recusa = RecusaDosParametros(pedido.parametros); !recusa.isNull()) {
        escreverErro(recusa);
        return 1;
    }
    if (pedido.registros.ativo())
        return converterAninhado(pedido);
    const FormatoEntrada formatoEntrada =
        FormatoEntradaDoCodigo(pedido.formatoEntrada).value_or(FormatoDoArquivo(pedido.arquivo));
    if (!ResolverEntradaPadrao(pedido.arquivo))
        return 1;
    ProgressoTerminal progresso(QStringLiteral("Carregando"));
    TabelaMapeamento config;
    if (!lerConfig(pedido, config))
        return 1;
    if (config.rowCount() > 0) {
        if (formatoEntrada == FormatoEntrada::Texto && pedido.formatoSaida != QLatin1String("EXCEL")
            && ConversaoDiretaPossivel(config))
            return converterDireto(pedido, formatoEntrada, config, progresso);
    }
    GridDados grade;
    if (!CarregarEntradaLote(grade, pedido.arquivo, formatoEntrada, [&progresso](int porMil) { progresso(porMil); }))
        return 1;
    return converterGrade(pedido, grade, config, progresso);
}

int converterGrade(const Pedido &pedido, const GridDados &grade, TabelaMapeamento &config,
                   ProgressoTerminal &progresso)
{
    if (config.rowCount() == 0)
        MontarConfigDadosSaida(config, &grade);
    bool gravou = false;
    const QString falha = FalhaDoPasso([&] {
        progresso.etapa(QStringLiteral("Processando"));
        const PlanoMapeamento plano(NomesDaGrade(grade), config);
        const EntradaPlano entrada{grade, plano, pedido.semCabecalho};
        if (pedido.formatoSaida == QLatin1String("EXCEL")) {
            gravou = gravarExcel(pedido, entrada, config);
            return;
        }
        const auto escrever = [&](QIODevice &destino, bool utf8) {
            return GravarLinhasDoPlano(pedido.parametros, config, entrada, destino, utf8);
        };
        gravou = gravarTexto(pedido, escrever);
    });
    if (!falha.isNull())
        escreverErro(falha);
    return gravou ? 0 : 1;
}

// A stored template gives the defaults of every option the command line leaves out.
bool aplicarTemplate(const QString &idOuNome, ArgumentosLidos &lidos, Pedido &pedido)
{
    TTemplateVO t;
    if (!BuscarTemplate(idOuNome, t))
        return false;
    const ItemGuardado separador = ItemSeparador(t, 4);
    const ItemGuardado delimitador = ItemDelimitador(t, 3);
    if (!separador.recusa.isEmpty() || !delimitador.recusa.isEmpty()) {
        escreverErro(!separador.recusa.isEmpty() ? separador.recusa : delimitador.recusa);
        return false;
    }
    const auto padrao = [&lidos](const char *opcao, const QString &valor) {
        if (!lidos.valores.contains(QLatin1String(opcao)))
            lidos.valores.insert(QLatin1String(opcao), valor);
    };
    if (!t.FormatoEntrada.isEmpty())
        padrao("--formato", t.FormatoEntrada);
    padrao("--saida", t.FormatoSaida);
    padrao("--separador", SeparadorDoItem(separador.indice));
    if (delimitador.indice > 0)
        padrao("--delimitador", DelimitadorDoItem(delimitador.indice));
    padrao("--tabela", !t.NomeTabela.isEmpty() ? t.NomeTabela : t.NomeNoRaiz);
    if (t.InserirCampos == QLatin1String("S") && !lidos.tem(QStringLiteral("--incluir-campos")))
        lidos.marcas << QStringLiteral("--incluir-campos");
    pedido.textoLayout = t.Configuracoes;
    // A template saved from a nested reading reads the same way, unless told otherwise.
    const RegistrosDoTemplate registros = LerRegistrosDoTexto(t.Configuracoes);
    if (!registros.registro.isEmpty() && !lidos.valores.contains(QStringLiteral("--registro"))) {
        lidos.valores.insert(QStringLiteral("--registro"), registros.registro);
        if (!lidos.valores.contains(QStringLiteral("--levar")))
            lidos.valores.insert(QStringLiteral("--levar"), registros.levar.join(QLatin1Char(',')));
    }
    return true;
}

} // namespace

// The layout file as `layout` writes it or a person edits it: read as every text file is
// (UTF-8 with or without a byte-order mark; an editor's ANSI file too, accents intact),
// lines ended by CR LF or by LF alone.
bool LerLayoutArquivo(const QString &caminho, TabelaMapeamento &tabela)
{
    QString texto;
    const QString falha = FalhaDoPasso([&] { texto = LerArquivoTexto(caminho).paraQString(); });
    if (!falha.isNull()) {
        escreverErro(QStringLiteral("Não foi possível ler o layout %1: %2").arg(caminho, falha));
        return false;
    }
    if (!texto.contains(QLatin1Char('\r')))
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    LerTextoGrade(texto, tabela);
    if (tabela.rowCount() == 0) {
        escreverErro(QStringLiteral("O layout %1 não contém uma tabela de mapeamento.").arg(caminho));
        return false;
    }
    return true;
}

int comandoConverter(const QStringList &argumentos)
{
    ArgumentosLidos lidos;
    QString motivo;
    const QStringList comValor{
        QStringLiteral("--formato"),   QStringLiteral("--saida"),       QStringLiteral("--layout"),
        QStringLiteral("--separador"), QStringLiteral("--delimitador"), QStringLiteral("--tabela"),
        QStringLiteral("-o"),          QStringLiteral("--template")};
    const QStringList marcas{QStringLiteral("--incluir-campos"), QStringLiteral("--sem-cabecalho"),
                             QStringLiteral("--dividir-planilhas"), MarcaNomeDoArquivo()};
    QStringList restantes = argumentos;
    Pedido pedido;
    pedido.seguintes = TirarArquivosSeguintes(restantes, comValor + OpcoesAninhadasComValor());
    if (!LerArgumentos(restantes, comValor + OpcoesAninhadasComValor(), marcas, lidos, motivo))
        return usoErrado(motivo);

    const QString idTemplate = lidos.valor(QStringLiteral("--template"));
    if (!idTemplate.isEmpty() && lidos.valores.contains(QStringLiteral("--layout")))
        return usoErrado("use --template ou --layout, não os dois");
    if (!idTemplate.isEmpty() && !aplicarTemplate(idTemplate, lidos, pedido))
        return 1;
    pedido.registros = RegistrosDosArgumentos(lidos);
    if (!pedido.registros.ativo()
        && (!pedido.seguintes.isEmpty() || lidos.tem(MarcaNomeDoArquivo())
            || lidos.valores.contains(QStringLiteral("--levar"))))
        return usoErrado("vários arquivos, --levar e --nome-do-arquivo precisam de --registro");
    pedido.arquivo = lidos.arquivo;
    pedido.formatoEntrada = lidos.valor(QStringLiteral("--formato"));
    if (lidos.valores.contains(QStringLiteral("--formato")) && !FormatoEntradaDoCodigo(pedido.formatoEntrada))
        return usoErrado("formato desconhecido");
    pedido.formatoSaida = lidos.valor(QStringLiteral("--saida"));
    if (!idTemplate.isEmpty()
        && (pedido.formatoSaida == QLatin1String("JSON") || pedido.formatoSaida == QLatin1String("XML"))) {
        escreverErro(
            QStringLiteral("O template \"%1\" tem saída %2, que o converter não gera; use --saida TEXT, EXCEL ou SQL.")
                .arg(idTemplate, pedido.formatoSaida));
        return 1;
    }
    if (!QStringList{QStringLiteral("TEXT"), QStringLiteral("EXCEL"), QStringLiteral("SQL")}.contains(
            pedido.formatoSaida))
        return usoErrado("--saida precisa ser TEXT, EXCEL ou SQL");
    pedido.parametros.Separador = lidos.valor(QStringLiteral("--separador"), QStringLiteral(","));
    if (!QStringList{QStringLiteral(","), QStringLiteral("|"), QStringLiteral(";")}.contains(
            pedido.parametros.Separador))
        return usoErrado("--separador precisa ser , | ou ;");
    pedido.parametros.Delimitador = lidos.valor(QStringLiteral("--delimitador"));
    if (!QStringList{QString(), QStringLiteral("'"), QStringLiteral("\"")}.contains(pedido.parametros.Delimitador))
        return usoErrado("--delimitador precisa ser ' ou \"");
    pedido.parametros.FormatoSaida = FormatoSaidaDoCodigo(pedido.formatoSaida).value_or(FormatoSaida::Texto);
    pedido.parametros.NomeTabela = lidos.valor(QStringLiteral("--tabela"));
    pedido.parametros.IncluirCampos = lidos.tem(QStringLiteral("--incluir-campos"));
    pedido.semCabecalho = lidos.tem(QStringLiteral("--sem-cabecalho"));
    pedido.dividirPlanilhas = lidos.tem(QStringLiteral("--dividir-planilhas"));
    pedido.layout = lidos.valor(QStringLiteral("--layout"));
    pedido.destino = lidos.valor(QStringLiteral("-o"));
    if (pedido.formatoSaida == QLatin1String("EXCEL") && pedido.destino.isEmpty())
        return usoErrado("a saída EXCEL precisa de -o ARQUIVO (ou -o - para a saída padrão)");
    // A workbook's bytes would only garble a terminal: they go to standard output when it is
    // a pipe or a file.
    if (pedido.formatoSaida == QLatin1String("EXCEL") && pedido.destino == kSaidaPadrao && isatty(STDOUT_FILENO) == 1)
        return usoErrado("com -o -, a saída EXCEL (uma pasta de trabalho binária) não é escrita num terminal: "
                         "redirecione a saída padrão (> SAIDA.xls) ou use -o ARQUIVO");
    if (pedido.formatoSaida != QLatin1String("EXCEL") && pedido.destino == kSaidaPadrao)
        pedido.destino.clear(); // text goes to standard output without -o as well
    return converter(pedido);
}
