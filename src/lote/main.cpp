// plandora-lote: the engine without a window, for scripted and large jobs.
// Each command lives in its own comando_*.cpp and is listed in kComandos below.
// Exit status: 0 done, 1 the file could not be processed, 2 bad arguments.

#include "entrada/leitura_texto.h"
#include "entrada/nome_arquivo.h"
#include "layout/configuracoes_formato.h"
#include "lote/interrupcao.h"
#include "lote/lote_comum.h"
#include "nucleo/erro.h"

#include <QLocale>
#include <QSet>

namespace {

// Looked up by exact name in main. An entry's help text is what COMANDO --help prints, and its
// executar gets the arguments after the name once normalizar has applied the global options and
// split --opcao=valor. No name here starts with a dash, which is how main tells the command from
// the options before it.
const ComandoLote kComandos[] = {
    {"grade", "plandora-lote grade ARQUIVO [--formato F] [--registro CAMINHO [--levar CAMINHO,...]]",
     "uso: plandora-lote grade ARQUIVO [--formato TEXT|EXCEL|SQL|JSON|XML] [--registro CAMINHO [--levar CAMINHO,...]]\n"
     "Carrega ARQUIVO como o botão de entrada do formato e escreve a grade de entrada em\n"
     "JSON Lines (UTF-8): um vetor de textos por linha da grade, a partir da linha 1.\n"
     "  --formato F   TEXT, EXCEL, SQL, JSON ou XML; sem ela, a extensão decide (.xls e\n"
     "                .xlsx EXCEL, .sql SQL, .json JSON, .xml XML, qualquer outra TEXT).\n"
     "  --registro CAMINHO   XML e JSON aninhados: cada ocorrência do CAMINHO, escrito a partir\n"
     "                       da raiz (NFe/infNFe/det; no JSON, os nomes dos membros:\n"
     "                       resultados), é um registro, e o que há dentro dele vira colunas\n"
     "                       (prod/cProd, @nItem, dup[2]/vDup)\n"
     "  --levar CAMINHO,...  acrescenta a cada registro seguinte o texto de outros caminhos\n"
     "                       (NFe/infNFe/ide/nNF,NFe/infNFe/emit/CNPJ)\n"
     "Avisos da carga vão para a saída de erros.\n",
     comandoGrade},
    {"layout", "plandora-lote layout ARQUIVO [--formato F] [--registro CAMINHO [--levar CAMINHO,...]]",
     "uso: plandora-lote layout ARQUIVO [--formato TEXT|EXCEL|SQL|JSON|XML] [--registro CAMINHO [--levar CAMINHO,...]]\n"
     "Escreve a tabela de mapeamento que o programa monta para ARQUIVO, no texto em que os\n"
     "templates a guardam (UTF-8, CR LF). Editada, serve de --layout ao converter.\n"
     "--registro e --levar, como em grade.\n",
     comandoLayout},
    {"converter", "plandora-lote converter ARQUIVO --saida TEXT|EXCEL|SQL [OPÇÕES] [-o ARQ]",
     "uso: plandora-lote converter ARQUIVO --saida TEXT|EXCEL|SQL [OPÇÕES] [-o ARQ]\n"
     "Faz o que \"Processar Arquivo\" e \"Salvar Arquivo\" fazem na janela.\n"
     "  --formato F          formato de ARQUIVO (TEXT, EXCEL, SQL, JSON ou XML)\n"
     "  --layout ARQ         a tabela de mapeamento (como o comando layout a escreve);\n"
     "                       sem ela, a montada a partir da entrada\n"
     "  --template ID|NOME   formatos, opções e tabela de um template do servidor de dados\n"
     "                       (PLANDORA_DADOS_URL); as opções dadas aqui valem sobre as dele\n"
     "  --separador S        , (padrão), | ou ;\n"
     "  --delimitador D      ' ou \" em volta de cada valor (padrão: nenhum)\n"
     "  --tabela NOME        a tabela dos INSERTs (saída SQL)\n"
     "  --incluir-campos     os nomes dos campos na primeira linha\n"
     "  --sem-cabecalho      a primeira linha da entrada já é um registro\n"
     "  --dividir-planilhas  saída EXCEL maior que uma planilha: em várias planilhas\n"
     "  --codificacao-saida NOME  Windows-1252 (padrão), UTF-8 ou ISO-8859-1, para TEXT e\n"
     "                       SQL; na página de código, uma saída com caracteres que ela não\n"
     "                       tem vai em UTF-8 com marca de ordem de bytes, e a mensagem o diz\n"
     "  --fim-de-linha crlf|lf  o fim de cada linha de TEXT e SQL (padrão crlf)\n"
     "  --substituir         com -o ARQ.xls existente: uma pasta nova no lugar dela (sem\n"
     "                       esta opção, uma planilha é acrescentada, como na janela)\n"
     "  -o ARQ               o arquivo de saída; sem ele (ou com -o -), TEXT e SQL vão para\n"
     "                       a saída padrão à medida que são feitos. EXCEL precisa de -o:\n"
     "                       ARQ.xlsx é sempre uma pasta nova; -o - escreve uma pasta .xls\n"
     "                       na saída padrão, se ela não for um terminal.\n"
     "  --registro CAMINHO, --levar CAMINHO,...  XML e JSON aninhados, como em grade; então\n"
     "                       vários ARQUIVOs ou uma pasta (os seus .xml ou .json, em ordem de\n"
     "                       nome) dão uma só saída, com os registros de todos\n"
     "  --nome-do-arquivo    com --registro, uma coluna arquivo antes das outras, com o nome\n"
     "                       de cada arquivo\n",
     comandoConverter},
    {"template",
     "plandora-lote template listar | mostrar ID|NOME | salvar NOME ARQUIVO --saida F [OPÇÕES] | excluir ID|NOME"
     " | renomear ID|NOME NOVO_NOME",
     "uso: plandora-lote template listar\n"
     "     plandora-lote template mostrar ID|NOME\n"
     "     plandora-lote template salvar NOME ARQUIVO --saida F [--formato F] [--layout ARQ]\n"
     "            [--separador ,|\"|\"|;] [--delimitador \"'\"|'\"'] [--tabela NOME] [--incluir-campos]\n"
     "            [--registro CAMINHO [--levar CAMINHO,...]]\n"
     "     plandora-lote template excluir ID|NOME\n"
     "     plandora-lote template renomear ID|NOME NOVO_NOME\n"
     "Os templates do servidor de dados (PLANDORA_DADOS_URL): listar escreve ID, nome, dono e\n"
     "última mudança (tabela num terminal, separados por tabulação fora dele); mostrar, o\n"
     "registro e a sua tabela de mapeamento; salvar guarda um novo com o que a janela\n"
     "guardaria para essa entrada e essas opções, e escreve o ID dado pelo servidor (com\n"
     "--registro, também o caminho e os campos levados, que o converter e o servidor aplicam\n"
     "ao usar o template); excluir e renomear valem só para os templates do próprio usuário.\n"
     "A conta vem de PLANDORA_EMAIL e PLANDORA_SENHA; sem elas, é pedida no terminal.\n",
     comandoTemplate},
    {"formatar", "plandora-lote formatar [--locale NOME] MASCARA VALOR...",
     "uso: plandora-lote formatar [--locale NOME] [--] MASCARA VALOR...\n"
     "Aplica a máscara de formatação a cada VALOR e escreve um resultado por linha (UTF-8).\n"
     "Depois da MASCARA, todo argumento é um VALOR, mesmo um que comece com -; use -- antes\n"
     "de uma MASCARA que comece com -. Se um valor não puder ser formatado, escreve a\n"
     "mensagem na saída de erros e termina com 1.\n",
     comandoFormatar},
    {"conta", "plandora-lote conta consultar|cadastrar|reenviar-email [--email EMAIL]",
     "uso: plandora-lote conta consultar|cadastrar|reenviar-email [--email EMAIL]\n"
     "Envia ao serviço de usuários (PLANDORA_USUARIO_URL) a mensagem que o login envia e\n"
     "escreve a resposta. Se a chamada falhar, escreve o erro e termina com 1.\n"
     "A conta vem de PLANDORA_EMAIL e PLANDORA_SENHA; sem elas, é pedida no terminal (a\n"
     "senha sem eco). Nunca há senha na linha de comando.\n",
     comandoConta},
    {"enviar", "plandora-lote enviar ARQUIVO --template ID|NOME [--nome NOME]",
     "uso: plandora-lote enviar ARQUIVO --template ID|NOME [--nome NOME]\n"
     "Envia o arquivo ao servidor de eventos (PLANDORA_EVENTOS_URL), que o processa com o\n"
     "template guardado e guarda o resultado como retorno.csv; escreve a resposta.\n"
     "  --nome NOME   o nome com que o servidor guarda o arquivo (padrão: o de ARQUIVO;\n"
     "                entrada-padrao para -)\n",
     comandoEnviar},
    {"baixar", "plandora-lote baixar [NOME] [-o ARQ]",
     "uso: plandora-lote baixar [NOME] [-o ARQ]\n"
     "Baixa do servidor de eventos o arquivo NOME (padrão retorno.csv, o último resultado) e\n"
     "o grava com esse nome na pasta atual, ou em ARQ (-o -: na saída padrão). Uma falha não\n"
     "deixa arquivo pela metade.\n",
     comandoBaixar},
    {"arquivos", "plandora-lote arquivos",
     "uso: plandora-lote arquivos\n"
     "Lista os arquivos guardados no servidor de eventos: nome, ID do template, tamanho em\n"
     "bytes e momento (UTC), separados por tabulação.\n",
     comandoArquivos},
};

// Printed by --help or -h when no command is known: before the command, or after a name that
// matches no entry of kComandos.
const char kAjudaGeral[] =
    "uso: plandora-lote [--locale NOME] [--codificacao NOME] COMANDO [ARGUMENTOS]\n"
    "     plandora-lote --help | --version\n"
    "Converte dados tabulares (texto delimitado, Excel, INSERTs SQL, JSON, XML) com o motor\n"
    "do Vexo Plandora, sem janela.\n"
    "\n"
    "Comandos:\n"
    "  grade      a grade de entrada de um arquivo, em JSON Lines\n"
    "  layout     a tabela de mapeamento montada para um arquivo\n"
    "  converter  o arquivo no layout pedido: texto, SQL ou pasta do Excel\n"
    "  formatar   uma máscara de formatação aplicada a valores\n"
    "  template   os templates do servidor de dados: listar, mostrar, salvar, excluir, renomear\n"
    "  enviar     um arquivo ao servidor de eventos, para um template\n"
    "  baixar     um arquivo do servidor de eventos (retorno.csv)\n"
    "  arquivos   os arquivos guardados no servidor de eventos\n"
    "  conta      uma mensagem ao serviço de usuários\n"
    "\n"
    "Opções, antes ou depois do COMANDO:\n"
    "  --locale NOME       números e datas como em NOME (ex.: pt_BR); sem ela, os do usuário\n"
    "  --codificacao NOME  como ler os arquivos de texto: Automática (padrão, detectada),\n"
    "                      UTF-8, Windows-1252, ISO-8859-1 ou UTF-16\n"
    "  --help, -h          esta ajuda; COMANDO --help, a do comando\n"
    "  --version           a versão\n"
    "Uma opção com valor também se escreve --OPCAO=VALOR; -- termina as opções.\n"
    "ARQUIVO - lê a entrada padrão; -o - escreve na saída padrão.\n"
    "\n"
    "Códigos de saída: 0 feito; 1 a entrada, a saída ou o servidor falharam (o motivo na\n"
    "saída de erros); 2 argumentos errados. Interrompido por um sinal, termina por ele\n"
    "(130 com Ctrl-C) e não deixa arquivos temporários.\n"
    "Veja plandora-lote(1).\n";

// Every option of any command that takes a value: its value is never taken for an option.
const QSet<QString> kOpcoesComValor{"--formato", "--saida",   "--layout",         "--separador",
                                    "--delimitador", "--tabela", "-o", "--template", "--email",
                                    "--senha",   "--nome",    "--codificacao-saida", "--fim-de-linha",
                                    "--registro", "--levar"};

// Only the bare flags count: normalizar first checks that no =valor was attached, so --help=x goes
// on to the command as an ordinary argument.
bool ehAjuda(const QString &a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); }

// escreverSaida has already told standard error about a failed write, so 1 is only the exit
// status.
int imprimir(const char *texto) { return escreverSaida(texto) ? 0 : 1; }

// PLANDORA_VERSAO is joined to the literals at compile time, so it must be a string literal.
int versao() { return imprimir("plandora-lote " PLANDORA_VERSAO "\n"); }

// --locale and --codificacao, wherever they are given. Returns the usage error, or null.
QString aplicarOpcaoGlobal(const QString &opcao, const QString &valor)
{
    // Any exception DefinirCodificacaoLeitura throws comes back as its message and becomes the
    // usage error.
    if (opcao == QLatin1String("--codificacao")) {
        // Every text file the command reads is decoded so, instead of detected.
        const QString falha = FalhaDoPasso([&] { DefinirCodificacaoLeitura(valor); });
        return falha.isNull() ? QString() : falha;
    }
    // Only --locale gets here. QLocale gives the C locale for a name it cannot match, so language
    // C means the name was not understood: --locale pt_BR is taken, --locale xx is a usage error,
    // and so is --locale C itself.
    const QLocale locale(valor);
    if (locale.language() == QLocale::C)
        return QStringLiteral("locale desconhecido: ") + valor;
    // Read by the format settings the first time a mask needs them.
    QLocale::setDefault(locale);
    return {};
}

bool ehOpcaoGlobal(const QString &nome) { return nome == QLatin1String("--locale") || nome == QLatin1String("--codificacao"); }

// The arguments as the commands read them: --opcao=valor split in two, the global
// options applied and taken out. Help and version asked anywhere before "--" answer at
// once (status in *resposta). formatar's values are free text: options end at its mask.
QStringList normalizar(const ComandoLote *comando, const QStringList &argumentos, std::optional<int> &resposta)
{
    // For formatar, options end at the first positional argument (the mask), so a value like -5
    // reaches the command untouched. A -- is used up here rather than passed on.
    const bool formatar = comando && comando->executar == comandoFormatar;
    QStringList saida;
    bool opcoes = true;
    // Stops at the first help, version or error: resposta then holds the exit status and the rest
    // is ignored.
    for (qsizetype i = 0; i < argumentos.size() && !resposta; ++i) {
        const QString &a = argumentos[i];
        // After -- (or formatar's mask), every argument is copied as it is.
        if (!opcoes) {
            saida << a;
            continue;
        }
        // Other commands still receive the --, so their own LerArgumentos treats what follows as
        // positional.
        if (a == QLatin1String("--")) {
            opcoes = false;
            if (!formatar)
                saida << a;
            continue;
        }
        // A lone - is positional: it names standard input or output.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            saida << a;
            opcoes = !formatar;
            continue;
        }
        // Only long options split at the first =: --saida=SQL gives nome --saida and valor SQL,
        // while -o=x stays whole.
        const qsizetype igual = a.startsWith(QLatin1String("--")) ? a.indexOf(QLatin1Char('=')) : -1;
        const QString nome = igual > 0 ? a.left(igual) : a;
        std::optional<QString> valor;
        if (igual > 0)
            valor = a.mid(igual + 1);
        // Help answers with the command's own text once the command is known, else with the
        // general help.
        if (!valor && ehAjuda(nome)) {
            resposta = comando ? imprimir(comando->ajuda) : imprimir(kAjudaGeral);
        } else if (!valor && nome == QLatin1String("--version")) {
            resposta = versao();
        } else if (ehOpcaoGlobal(nome) || kOpcoesComValor.contains(nome)) {
            // The value is the next argument whatever it looks like, so -o - and --separador ;
            // both work; i steps past it.
            if (!valor && i + 1 < argumentos.size())
                valor = argumentos[++i];
            if (!valor) {
                // A value option as the last argument is a usage error, status 2.
                resposta = usoErrado(nome + QStringLiteral(" precisa de um valor"));
            } else if (ehOpcaoGlobal(nome)) {
                // Global options are applied here and never reach the command, whether given
                // before or after its name.
                if (const QString erro = aplicarOpcaoGlobal(nome, *valor); !erro.isNull())
                    resposta = usoErrado(erro);
            } else {
                // Always passed on as two arguments, so commands only need to read the separate
                // form.
                saida << nome << *valor;
            }
        } else {
            // Flags and options this table does not know pass through as they are; the command's
            // LerArgumentos decides whether they are valid.
            saida << a;
        }
    }
    return saida;
}

} // namespace

int main(int argc, char **argv)
{
    // Installed before any other step, so a signal during the command is seen by SinalRecebido at
    // the end.
    InstalarTratamentoDeSinais();
    UsarPortuguesSemLocale(); // --locale, read below, still wins
    QStringList argumentos;
    // argv[0], the program's own name, is skipped.
    for (int i = 1; i < argc; ++i)
        argumentos << NomeArquivoDeBytes(QByteArray(argv[i])); // a file name's bytes kept as they are

    // The global options before the command.
    qsizetype inicio = 0;
    // Finds where the command starts. Each leading argument that begins with a dash, other than -
    // and --, is taken for a global option, help or version; --locale and --codificacao step over
    // their value too. With --locale pt_BR grade x.csv, inicio ends at 2; --locale=pt_BR steps
    // only 1, since its value is attached.
    while (inicio < argumentos.size() && argumentos[inicio].startsWith(QLatin1Char('-'))
           && argumentos[inicio] != QLatin1String("-") && argumentos[inicio] != QLatin1String("--"))
        inicio += ehOpcaoGlobal(argumentos[inicio]) ? 2 : 1;
    // A trailing --locale with no value moves inicio one past the end; clamping keeps mid in range
    // and lets normalizar report the missing value.
    inicio = std::min(inicio, argumentos.size());
    std::optional<int> resposta;
    // With no command known, help here prints the general help.
    const QStringList globais = normalizar(nullptr, argumentos.mid(0, inicio), resposta);
    if (resposta)
        return *resposta;
    // Before the command, only the global options, help and version are allowed; anything
    // normalizar left over, such as --incluir-campos, is an unknown option.
    if (!globais.isEmpty())
        return usoErrado(QStringLiteral("opção desconhecida: ") + globais.first());
    // A -- closing the global options is consumed; the argument after it is the command.
    if (inicio < argumentos.size() && argumentos[inicio] == QLatin1String("--"))
        ++inicio;
    // Nothing left after the options: status 2, with no synopsis, as no command is current yet.
    if (inicio >= argumentos.size())
        return usoErrado(QStringLiteral("falta o COMANDO"));

    const QString nome = argumentos[inicio];
    const ComandoLote *comando = nullptr;
    // Exact, case-sensitive match of the name.
    for (const ComandoLote &c : kComandos)
        if (nome == QLatin1String(c.nome))
            comando = &c;
    // An unknown name still lets a later --help or --version answer, with the general help; the
    // arguments normalizar returns are not used.
    if (!comando) {
        // Help and version still answer after a mistyped command.
        normalizar(nullptr, argumentos.mid(inicio + 1), resposta);
        // grde --help prints the general help and exits 0; grde x.csv is a usage error naming
        // grde.
        return resposta ? *resposta : usoErrado(QStringLiteral("comando desconhecido: ") + nome);
    }
    // Set before normalizar, so a missing option value after the command name shows this command's
    // synopsis.
    DefinirComandoAtual(comando);
    // The command's arguments start after its name; global options found among them are applied
    // and removed here.
    const QStringList doComando = normalizar(comando, argumentos.mid(inicio + 1), resposta);
    if (resposta)
        return *resposta;
    int status;
    try {
        // Interrupcao, thrown where work checks for a signal (as each progress call does), becomes
        // 128 plus the signal number: Ctrl-C, signal 2, gives 130.
        status = comando->executar(doComando);
    } catch (const Interrupcao &i) {
        status = 128 + i.sinal;
    }
    // A received signal overrides the status: the process ends through TerminarPeloSinal instead
    // of returning.
    if (const int sinal = SinalRecebido())
        TerminarPeloSinal(sinal);
    return status;
}
