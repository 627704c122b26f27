// plandora-lote converter: what "Processar Arquivo" then "Salvar Arquivo" do in the
// window, with the options on the command line and the mapping table from a file.

#include "lote/carga_entrada.h"
#include "lote/destino_texto.h"
#include "lote/entrada_aninhada.h"
#include "lote/interrupcao.h"
#include "templates/texto_registros.h"
#include "processamento/erro_processamento.h"
#include "processamento/execucao_grade.h"
#include "processamento/execucao_arquivo.h"
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/leitura_texto.h"
#include "layout/config_dados_saida.h"
#include "xls/escritor_xls.h"
#include "xlsx/escritor_xlsx.h"
#include "nucleo/erro.h"
#include "lote/lote_comum.h"
#include "processamento/planilha_saida.h"
#include "processamento/processamento_local.h"
#include "lote/progresso_terminal.h"
#include "templates/opcoes_do_template.h"
#include "lote/template_lote.h"
#include "templates/texto_grade.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

const QString kSaidaPadrao = QStringLiteral("-"); // -o -: standard output

// Output to standard output is held in memory up to this size before any of it goes: a
// character out of the code page found by then still lets the whole go again as UTF-8.
constexpr qint64 kRetidoSaidaPadrao = qint64(1) << 20;

struct Pedido {
    QString arquivo, formatoEntrada, formatoSaida, layout, destino;
    std::optional<QString> textoLayout; // the mapping of a stored template
    ParametrosSaida parametros;
    bool semCabecalho = false, dividirPlanilhas = false, substituir = false;
    CodificacaoSaida codificacao = CodificacaoSaida::PaginaAnsi;
    bool lf = false;
    RegistrosAninhados registros;
    QStringList seguintes; // more input files or folders (with a record path)
};


QString nomeDaCodificacao(CodificacaoSaida c)
{
    switch (c) {
    case CodificacaoSaida::Windows1252:
        return QStringLiteral("Windows-1252");
    case CodificacaoSaida::Iso88591:
        return QStringLiteral("ISO-8859-1");
    case CodificacaoSaida::Utf8:
        return QStringLiteral("UTF-8");
    case CodificacaoSaida::PaginaAnsi:
        break;
    }
    return PaginaDeCodigoAnsi();
}

std::optional<CodificacaoSaida> codificacaoDoNome(const QString &nome)
{
    const QString n = nome.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (n == QLatin1String("utf8"))
        return CodificacaoSaida::Utf8;
    if (n == QLatin1String("windows1252") || n == QLatin1String("cp1252"))
        return CodificacaoSaida::Windows1252;
    if (n == QLatin1String("iso88591") || n == QLatin1String("latin1"))
        return CodificacaoSaida::Iso88591;
    return std::nullopt;
}

// How the engine writes and how DestinoTexto then changes it, for the encoding asked for;
// emUtf8ComMarca: the output that did not fit a code page, as UTF-8 with its mark.
std::pair<bool, DestinoTexto::Forma> formaDaSaida(const Pedido &pedido, bool emUtf8ComMarca)
{
    DestinoTexto::Forma forma;
    forma.lf = pedido.lf;
    CodificacaoSaida c = pedido.codificacao;
    const bool paginaEh1252 = nomeDaCodificacao(CodificacaoSaida::PaginaAnsi)
                                  .compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0;
    if (c == CodificacaoSaida::Windows1252 && paginaEh1252)
        c = CodificacaoSaida::PaginaAnsi; // the engine's own, and fastest, way
    if (emUtf8ComMarca || c == CodificacaoSaida::PaginaAnsi)
        return {emUtf8ComMarca, forma};
    forma.semMarca = true;
    if (c != CodificacaoSaida::Utf8)
        forma.recodificarPara = c;
    return {true, forma};
}

// Text and SQL output on its way to a file or to standard output, one try of the run at a
// time. A file is replaced only once all went well. Standard output gets the output as it
// is made, after its first megabyte (kRetidoSaidaPadrao), which can still be taken back.
class SaidaTextoLote final : public DestinoDaExecucao {
public:
    explicit SaidaTextoLote(const Pedido &pedido) : pedido_(pedido) {}

    Tentativa comecar(bool emUtf8) override
    {
        if (saidaPadrao() && destino_ && destino_->enviou())
            throw ErroGravacao(QStringLiteral("a saída tem caracteres que %1 não representa, e o começo dela já foi "
                                              "escrito na saída padrão; use --codificacao-saida UTF-8 ou -o ARQUIVO.")
                                   .arg(nomeDaCodificacao(pedido_.codificacao)));
        destino_.reset();
        if (arquivo_)
            arquivo_->cancelWriting();
        emUtf8ComMarca_ = emUtf8;
        QIODevice *alvo = nullptr;
        bool aberto = false;
        if (saidaPadrao()) {
            padrao_.emplace();
            alvo = &*padrao_;
            aberto = padrao_->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                                   QFileDevice::DontCloseHandle);
        } else {
            // While the output's hidden file lies beside its target, a signal stops the
            // writing at its next block (the progress asks), and the hidden file goes.
            if (!zona_)
                zona_.emplace();
            arquivo_.emplace(pedido_.destino);
            alvo = &*arquivo_;
            aberto = arquivo_->open(QIODevice::WriteOnly);
        }
        if (!aberto)
            throw ErroGravacao(QStringLiteral("não foi possível criar o arquivo: %1").arg(alvo->errorString()));
        const auto [utf8, forma] = formaDaSaida(pedido_, emUtf8);
        destino_.emplace(*alvo, forma, saidaPadrao() ? kRetidoSaidaPadrao : 0);
        destino_->open(QIODevice::WriteOnly);
        return {*destino_, utf8};
    }

    DesfechoGravacao terminar(DesfechoGravacao desfecho) override
    {
        if (desfecho == DesfechoGravacao::Gravada && !destino_->concluir())
            desfecho = DesfechoGravacao::FalhaDeEscrita;
        if (destino_->foraDaPagina())
            desfecho = DesfechoGravacao::ForaDaPagina;
        if (desfecho == DesfechoGravacao::FalhaDeEscrita)
            throw ErroGravacao(QStringLiteral("não foi possível gravar a saída: %1").arg(destino_->errorString()));
        return desfecho;
    }

    // After the run: the file put in place and what was done told. False when that failed.
    bool concluir()
    {
        const QString pagina = nomeDaCodificacao(pedido_.codificacao);
        const QString notaUtf8 =
            QStringLiteral("gravado em UTF-8 com marca de ordem de bytes, porque a saída tem caracteres que %1 não "
                           "representa.")
                .arg(pagina);
        if (saidaPadrao()) {
            if (emUtf8ComMarca_)
                escreverErroArquivo(kSaidaPadrao, notaUtf8);
            return true;
        }
        PararSeInterrompido(); // (a stop asked while the last lines went out)
        if (!arquivo_->commit()) {
            dizer(QStringLiteral("não foi possível gravar o arquivo: %1").arg(arquivo_->errorString()));
            return false;
        }
        dizer(emUtf8ComMarca_ ? QStringLiteral("arquivo salvo, ") + notaUtf8
                              : QStringLiteral("arquivo salvo (%1, %2).")
                                    .arg(pagina, pedido_.lf ? QStringLiteral("LF") : QStringLiteral("CR LF")));
        return true;
    }

    // A message about the output, named after it.
    void dizer(const QString &mensagem) const
    {
        saidaPadrao() ? escreverErro(mensagem) : escreverErroArquivo(pedido_.destino, mensagem);
    }

private:
    bool saidaPadrao() const { return pedido_.destino.isEmpty(); }

    const Pedido &pedido_;
    std::optional<ZonaDeArquivos> zona_; // (declared first: it outlasts the hidden file)
    std::optional<QFile> padrao_;
    std::optional<ArquivoParaGravar> arquivo_;
    std::optional<DestinoTexto> destino_; // (declared last: it writes into one of the two above)
    bool emUtf8ComMarca_ = false;
};

// Writes the workbook with the writer given, telling its progress to the terminal and
// letting a signal stop it; false (reason named after the file) when it failed.
template <typename Escritor>
bool gravarPasta(const QString &caminho, const QString &nomeMostrado, ProgressoTerminal &progresso,
                 Escritor escritor, QStringList &folhas)
{
    progresso.etapa(QStringLiteral("Gravando"));
    const QString falha = FalhaDoPasso([&] {
        folhas = escritor(caminho, [&progresso](int folha, int total, int porMil) {
            progresso(int((qint64(folha) * 1000 + porMil) / std::max(total, 1)));
        });
    });
    progresso.apagar();
    if (falha.isNull())
        return true;
    escreverErroArquivo(nomeMostrado, falha);
    return false;
}

bool gravarExcel(const Pedido &pedido, const GridDados &grade, const TabelaMapeamento &config,
                 ProgressoTerminal &progresso)
{
    GridDados gradeSaida;
    ControleExecucao controle;
    controle.progresso = [&progresso](int porMil) { progresso(porMil); };
    ExecutarGrade(grade, config, pedido.parametros, pedido.semCabecalho, {nullptr, &gradeSaida}, controle);
    const bool emXlsx = pedido.destino != kSaidaPadrao && CaminhoXlsx(pedido.destino);
    const bool dividir = gradeSaida.rowCount() - 1 > (emXlsx ? xlsx::kMaxLinhas : xls::kMaxLinhas);
    if (dividir && !pedido.dividirPlanilhas) {
        escreverErroArquivo(
            pedido.destino,
            QStringLiteral("a saída tem %L1 linhas, mais do que uma planilha do Excel %2 comporta (%3). Use "
                           "--dividir-planilhas para gravá-la em várias planilhas.")
                .arg(gradeSaida.rowCount() - 1)
                .arg(emXlsx ? QStringLiteral("2007") : QStringLiteral("97–2003"),
                     emXlsx ? QStringLiteral("1.048.576") : QStringLiteral("65.536")));
        return false;
    }
    const bool repetir = pedido.parametros.IncluirCampos;
    const auto xlsNova = [&](const QString &caminho, const xls::ProgressoPasta &p) {
        return GravarGradeEmFolhas(caminho, gradeSaida, repetir, p);
    };
    // A signal while a workbook is written beside its target stops the writer, which removes
    // what it was writing.
    std::optional<ZonaDeArquivos> zona(std::in_place);
    QStringList folhas;
    if (emXlsx) {
        const auto xlsxNova = [&](const QString &caminho, const xls::ProgressoPasta &p) {
            return GravarGradeEmFolhasXlsx(caminho, gradeSaida, repetir, p);
        };
        if (!gravarPasta(pedido.destino, pedido.destino, progresso, xlsxNova, folhas))
            return false;
        escreverErroArquivo(pedido.destino, QStringLiteral("pasta de trabalho nova gravada (%1).")
                                                .arg(folhas.join(QStringLiteral(", "))));
        return true;
    }
    if (pedido.destino != kSaidaPadrao) {
        const bool existia = ExisteNoCaminho(pedido.destino);
        if (!existia || !pedido.substituir) {
            if (!gravarPasta(pedido.destino, pedido.destino, progresso, xlsNova, folhas))
                return false;
            escreverErroArquivo(pedido.destino,
                                existia ? QStringLiteral("%1 acrescentada à pasta de trabalho (%2).")
                                              .arg(folhas.size() > 1 ? QStringLiteral("planilhas")
                                                                     : QStringLiteral("planilha"),
                                                   folhas.join(QStringLiteral(", ")))
                                        : QStringLiteral("pasta de trabalho nova gravada (%1).")
                                              .arg(folhas.join(QStringLiteral(", "))));
            return true;
        }
        // A new workbook made beside the old one and put in its place once complete, with
        // the old one's permissions.
        const auto xlsSubstituta = [&](const QString &caminho, const xls::ProgressoPasta &p) {
            return GravarGradeEmFolhas(caminho, gradeSaida, repetir, p, true);
        };
        if (!gravarPasta(pedido.destino, pedido.destino, progresso, xlsSubstituta, folhas))
            return false;
        escreverErroArquivo(pedido.destino, QStringLiteral("pasta de trabalho substituída por uma nova (%1).")
                                                .arg(folhas.join(QStringLiteral(", "))));
        return true;
    }
    // A new workbook, built in a temporary folder; once open, its name goes, and its bytes
    // are sent from the open file.
    QFile pronta;
    {
        QTemporaryDir pasta;
        if (!pasta.isValid()) {
            escreverErro(QStringLiteral("não foi possível criar uma pasta temporária: %1").arg(pasta.errorString()));
            return false;
        }
        const QString caminho = pasta.filePath(QStringLiteral("saida.xls"));
        if (!gravarPasta(caminho, kSaidaPadrao, progresso, xlsNova, folhas))
            return false;
        pronta.setFileName(caminho);
        if (!pronta.open(QIODevice::ReadOnly)) {
            escreverErro(QStringLiteral("não foi possível ler a planilha gravada: %1").arg(pronta.errorString()));
            return false;
        }
    }
    zona.reset();
    QFile padrao;
    if (!padrao.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return falhaAoEscrever() == 0;
    QByteArray bloco;
    while (!(bloco = pronta.read(1 << 20)).isEmpty())
        if (padrao.write(bloco) != bloco.size())
            return falhaAoEscrever() == 0;
    return true;
}

// The mapping table of a stored template or of --layout; false (reason on standard error)
// when the layout file cannot be read.
bool lerConfig(const Pedido &pedido, TabelaMapeamento &config)
{
    if (pedido.textoLayout)
        LerTextoGrade(*pedido.textoLayout, config);
    return pedido.layout.isEmpty() || LerLayoutArquivo(pedido.layout, config);
}

// The input files and their format: standard input ("-") copied to a file, and for a
// nested XML or JSON reading, every file given and every file of a folder of the format.
// False (reason on standard error) when they cannot be had.
bool entradaDoPedido(const Pedido &pedido, EntradaArquivo &entrada)
{
    entrada.registros = pedido.registros;
    entrada.semCabecalho = pedido.semCabecalho;
    // Standard output cannot start again: the text is read through once first to tell
    // whether it is UTF-8.
    entrada.decidirCodificacaoAntes = pedido.destino.isEmpty();
    if (!pedido.registros.ativo()) {
        entrada.formato = FormatoEntradaDoCodigo(pedido.formatoEntrada).value_or(FormatoDoArquivo(pedido.arquivo));
        entrada.caminho = pedido.arquivo;
        return ResolverEntradaPadrao(entrada.caminho);
    }
    std::optional<FormatoEntrada> formato = FormatoEntradaDoCodigo(pedido.formatoEntrada);
    if (!formato && !QFileInfo(pedido.arquivo).isDir())
        formato = FormatoDoArquivo(pedido.arquivo);
    QStringList arquivos;
    QString erro;
    if (!ArquivosDeEntrada(QStringList{pedido.arquivo} + pedido.seguintes, formato, arquivos, erro)) {
        escreverErro(erro);
        return false;
    }
    for (QString &arquivo : arquivos)
        if (!ResolverEntradaPadrao(arquivo))
            return false;
    entrada.formato = *formato;
    entrada.caminho = arquivos.takeFirst();
    entrada.seguintes = arquivos;
    return true;
}

// Text and SQL output: one run of the input through the mapping table.
int converterTexto(const Pedido &pedido, const EntradaArquivo &entrada, TabelaMapeamento &config)
{
    ProgressoTerminal progresso(QStringLiteral("Convertendo"));
    ControleExecucao controle;
    controle.progresso = [&progresso](int porMil) { progresso(porMil); };
    SaidaTextoLote saida(pedido);
    ResultadoExecucao feito;
    const QString nome = entrada.registros.ativo() ? QString() : NomeDaEntrada(entrada.caminho);
    const auto dizerDaEntrada = [&nome](const QString &mensagem) {
        nome.isNull() ? escreverErro(mensagem) : escreverErroArquivo(nome, mensagem);
    };
    try {
        feito = ExecutarArquivoEmTexto(entrada, config, pedido.parametros, saida, controle);
    } catch (const ErroGravacao &erro) {
        saida.dizer(erro.mensagem());
        return 1;
    } catch (const std::exception &erro) {
        dizerDaEntrada(MensagemDaExcecao(erro));
        return 1;
    }
    progresso.apagar();
    for (const QString &aviso : feito.avisos) // as a load into the grid tells them
        dizerDaEntrada(aviso);
    return saida.concluir() ? 0 : 1;
}

// EXCEL output: the input loaded into the grid, its records into the output grid, and
// that grid into a workbook.
int converterExcel(const Pedido &pedido, const EntradaArquivo &entrada, TabelaMapeamento &config)
{
    ProgressoTerminal progresso(QStringLiteral("Carregando"));
    const auto carregando = [&progresso](int porMil) { progresso(porMil); };
    GridDados grade;
    if (!(entrada.registros.ativo() ? CarregarEntradasAninhadasLote(grade, QStringList{entrada.caminho} + entrada.seguintes,
                                                                    entrada.formato, entrada.registros, carregando)
                                    : CarregarEntradaLote(grade, entrada.caminho, entrada.formato, carregando)))
        return 1;
    if (config.rowCount() == 0)
        MontarConfigDadosSaida(config, &grade);
    bool gravou = false;
    const QString falha = FalhaDoPasso([&] {
        progresso.etapa(QStringLiteral("Processando"));
        gravou = gravarExcel(pedido, grade, config, progresso);
    });
    if (!falha.isNull())
        escreverErroArquivo(NomeDaEntrada(entrada.caminho), falha);
    return gravou ? 0 : 1;
}

int converter(const Pedido &pedido)
{
    if (const QString recusa = RecusaDosParametros(pedido.parametros); !recusa.isNull()) {
        escreverErro(recusa);
        return 1;
    }
    EntradaArquivo entrada;
    TabelaMapeamento config;
    if (!entradaDoPedido(pedido, entrada) || !lerConfig(pedido, config))
        return 1;
    return pedido.formatoSaida == QLatin1String("EXCEL") ? converterExcel(pedido, entrada, config)
                                                         : converterTexto(pedido, entrada, config);
}

// A stored template gives the defaults of every option the command line leaves out.
// Returns 0, else the exit status.
int aplicarTemplate(const QString &idOuNome, ArgumentosLidos &lidos, Pedido &pedido)
{
    TTemplateVO t;
    if (const int status = BuscarTemplate(idOuNome, t))
        return status;
    const OpcoesDoTemplate opcoes = LerOpcoesDoTemplate(t);
    if (!opcoes.recusa.isEmpty()) {
        escreverErro(opcoes.recusa);
        return 1;
    }
    const auto padrao = [&lidos](const char *opcao, const QString &valor) {
        if (!lidos.valores.contains(QLatin1String(opcao)))
            lidos.valores.insert(QLatin1String(opcao), valor);
    };
    if (!t.FormatoEntrada.isEmpty())
        padrao("--formato", t.FormatoEntrada);
    padrao("--saida", opcoes.formatoSaida);
    padrao("--separador", opcoes.parametros.Separador);
    if (!opcoes.parametros.Delimitador.isEmpty())
        padrao("--delimitador", opcoes.parametros.Delimitador);
    padrao("--tabela", opcoes.parametros.NomeTabela);
    if (opcoes.parametros.IncluirCampos && !lidos.tem(QStringLiteral("--incluir-campos")))
        lidos.marcas << QStringLiteral("--incluir-campos");
    pedido.textoLayout = t.Configuracoes;
    // A template saved from a nested reading reads the same way, unless told otherwise.
    const RegistrosDoTemplate &registros = opcoes.registros;
    if (!registros.registro.isEmpty() && !lidos.valores.contains(QStringLiteral("--registro"))) {
        lidos.valores.insert(QStringLiteral("--registro"), registros.registro);
        if (!lidos.valores.contains(QStringLiteral("--levar")))
            lidos.valores.insert(QStringLiteral("--levar"), registros.levar.join(QLatin1Char(',')));
    }
    return 0;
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
        escreverErroArquivo(caminho, QStringLiteral("não foi possível ler o layout: ") + falha);
        return false;
    }
    if (!texto.contains(QLatin1Char('\r')))
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    LerTextoGrade(texto, tabela);
    if (tabela.rowCount() == 0) {
        escreverErroArquivo(caminho, QStringLiteral("o layout não contém uma tabela de mapeamento."));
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
        QStringLiteral("-o"),          QStringLiteral("--template"),    QStringLiteral("--codificacao-saida"),
        QStringLiteral("--fim-de-linha")};
    const QStringList marcas{QStringLiteral("--incluir-campos"), QStringLiteral("--sem-cabecalho"),
                             QStringLiteral("--dividir-planilhas"), QStringLiteral("--substituir"),
                             MarcaNomeDoArquivo()};
    QStringList restantes = argumentos;
    Pedido pedido;
    pedido.seguintes = TirarArquivosSeguintes(restantes, comValor + OpcoesAninhadasComValor());
    if (!LerArgumentos(restantes, comValor + OpcoesAninhadasComValor(), marcas, lidos, motivo))
        return usoErrado(motivo);

    const QString idTemplate = lidos.valor(QStringLiteral("--template"));
    if (!idTemplate.isEmpty() && lidos.valores.contains(QStringLiteral("--layout")))
        return usoErrado("use --template ou --layout, não os dois");
    if (!idTemplate.isEmpty())
        if (const int status = aplicarTemplate(idTemplate, lidos, pedido))
            return status;
    pedido.registros = RegistrosDosArgumentos(lidos);
    if (!pedido.registros.ativo()
        && (!pedido.seguintes.isEmpty() || lidos.tem(MarcaNomeDoArquivo())
            || lidos.valores.contains(QStringLiteral("--levar"))))
        return usoErrado("vários arquivos, --levar e --nome-do-arquivo precisam de --registro");
    pedido.arquivo = lidos.arquivo;
    pedido.formatoEntrada = lidos.valor(QStringLiteral("--formato"));
    if (lidos.valores.contains(QStringLiteral("--formato")) && !FormatoEntradaDoCodigo(pedido.formatoEntrada))
        return usoErrado(QStringLiteral("formato desconhecido: ") + pedido.formatoEntrada);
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
    pedido.substituir = lidos.tem(QStringLiteral("--substituir"));
    if (lidos.valores.contains(QStringLiteral("--codificacao-saida"))) {
        const std::optional<CodificacaoSaida> c = codificacaoDoNome(lidos.valor(QStringLiteral("--codificacao-saida")));
        if (!c)
            return usoErrado("--codificacao-saida precisa ser Windows-1252, UTF-8 ou ISO-8859-1");
        pedido.codificacao = *c;
    }
    const QString fim = lidos.valor(QStringLiteral("--fim-de-linha"), QStringLiteral("crlf")).toLower();
    if (fim != QLatin1String("crlf") && fim != QLatin1String("lf"))
        return usoErrado("--fim-de-linha precisa ser crlf ou lf");
    pedido.lf = fim == QLatin1String("lf");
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
