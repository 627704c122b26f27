// plandora-lote: the engine without a window, for scripted and large jobs.
// Each command lives in its own comando_*.cpp and is listed in kComandos below.
// Exit status: 0 done, 1 the file could not be processed, 2 bad arguments.
// --help (or -h), alone or after a command, prints the usage; --version the version.

#include "nucleo/erro.h"
#include "entrada/leitura_texto.h"
#include "entrada/nome_arquivo.h"
#include "layout/configuracoes_formato.h"
#include "lote/lote_comum.h"

#include <QLocale>
#include <algorithm>
#include <iterator>

namespace {

const ComandoLote kComandos[] = {
    {"grade",
     "  plandora-lote grade ARQUIVO [--formato TEXT|EXCEL|SQL|JSON|XML]\n"
     "          [--registro CAMINHO [--levar CAMINHO,...]]\n"
     "    Carrega ARQUIVO como o botão de entrada do formato e escreve a grade de entrada\n"
     "    em JSON Lines: um vetor de textos por linha da grade, a partir da linha 1.\n"
     "    Sem --formato, a extensão decide (.xls e .xlsx EXCEL, .sql SQL, .json JSON, .xml XML,\n"
     "    qualquer outra TEXT). Avisos da carga vão para a saída de erros.\n"
     "    --registro (XML e JSON aninhados): cada ocorrência do CAMINHO, escrito a partir da raiz\n"
     "    (NFe/infNFe/det; no JSON os nomes dos membros: resultados), é um registro, e o que há\n"
     "    dentro dele vira colunas (prod/cProd, @nItem, dup[2]/vDup); --levar acrescenta a cada\n"
     "    registro seguinte o texto de outros caminhos (NFe/infNFe/ide/nNF,NFe/infNFe/emit/CNPJ).\n",
     comandoGrade},
    {"layout",
     "  plandora-lote layout ARQUIVO [--formato F] [--registro CAMINHO [--levar CAMINHO,...]]\n"
     "    Escreve a tabela de mapeamento que o programa monta para ARQUIVO, no texto em que\n"
     "    os templates a guardam (UTF-8, CR LF). Editada, serve de --layout ao converter.\n",
     comandoLayout},
    {"converter",
     "  plandora-lote converter ARQUIVO --saida TEXT|EXCEL|SQL [--formato F] [--layout ARQ]\n"
     "          [--separador ,|\"|\"|;] [--delimitador \"'\"|'\"'] [--tabela NOME] [--incluir-campos]\n"
     "          [--sem-cabecalho] [--dividir-planilhas] [--template ID|NOME] [-o ARQ]\n"
     "          [--registro CAMINHO [--levar CAMINHO,...] [--nome-do-arquivo] [ARQUIVO|PASTA...]]\n"
     "    Faz o que \"Processar Arquivo\" e \"Salvar Arquivo\" fazem na janela. Sem --layout,\n"
     "    usa a tabela de mapeamento montada a partir da entrada. TEXT e SQL vão para -o ou\n"
     "    para a saída padrão; EXCEL precisa de -o (pasta nova, ou uma planilha acrescentada;\n"
     "    com -o -, uma pasta .xls nova na saída padrão, se ela não for um terminal;\n"
     "    -o NOME.xlsx grava uma pasta .xlsx nova).\n"
     "    --template toma do template guardado no servidor de dados (PLANDORA_DADOS_URL) os\n"
     "    formatos, as opções e a tabela de mapeamento; as opções dadas na linha de comando\n"
     "    valem sobre as dele.\n"
     "    Com --registro (veja grade), vários arquivos ou uma pasta (os seus .xml ou .json, em\n"
     "    ordem de nome) dão uma só saída, com os registros de todos; --nome-do-arquivo põe\n"
     "    antes uma coluna arquivo com o nome de cada um.\n",
     comandoConverter},
    {"template",
     "  plandora-lote template listar\n"
     "  plandora-lote template mostrar ID|NOME\n"
     "  plandora-lote template salvar NOME ARQUIVO --saida F [--formato F] [--layout ARQ]\n"
     "          [--separador ,|\"|\"|;] [--delimitador \"'\"|'\"'] [--tabela NOME] [--incluir-campos]\n"
     "          [--registro CAMINHO [--levar CAMINHO,...]]\n"
     "  plandora-lote template excluir ID|NOME\n"
     "  plandora-lote template renomear ID|NOME NOVO_NOME\n"
     "    Os templates do servidor de dados (PLANDORA_DADOS_URL): listar escreve ID, nome,\n"
     "    dono e última mudança (tabela num terminal, separados por tabulação fora dele);\n"
     "    mostrar, o registro e a sua tabela de mapeamento; salvar guarda um novo com o que a\n"
     "    janela guardaria para essa entrada e essas opções, e escreve o ID dado pelo servidor\n"
     "    (com --registro, também o caminho e os campos levados, que o converter e o servidor\n"
     "    aplicam ao usar o template); excluir e renomear valem só para os templates do próprio\n"
     "    usuário. A conta vem de PLANDORA_EMAIL e PLANDORA_SENHA; sem elas, é pedida no terminal.\n",
     comandoTemplate},
    {"formatar",
     "  plandora-lote formatar MASCARA VALOR...\n"
     "    Aplica a máscara de formatação a cada VALOR e escreve um resultado por linha.\n"
     "    Se um valor não puder ser formatado, escreve a mensagem em stderr e termina com 1.\n",
     comandoFormatar},
    {"conta",
     "  plandora-lote conta consultar|cadastrar|reenviar-email [--email EMAIL]\n"
     "    Envia ao serviço de usuários (PLANDORA_USUARIO_URL) a mensagem que o login envia\n"
     "    e escreve a resposta. Se a chamada falhar, escreve o erro em stderr e termina com 1.\n"
     "    A conta vem de PLANDORA_EMAIL e PLANDORA_SENHA; sem elas, é pedida no terminal.\n",
     comandoConta},
    {"enviar",
     "  plandora-lote enviar ARQUIVO --template ID|NOME\n"
     "    Envia o arquivo ao servidor de eventos (PLANDORA_EVENTOS_URL), que o processa com o\n"
     "    template guardado e guarda o resultado como retorno.csv; escreve a resposta.\n",
     comandoEnviar},
    {"baixar",
     "  plandora-lote baixar [NOME] [-o ARQ]\n"
     "    Baixa do servidor de eventos o arquivo NOME (padrão retorno.csv, o último resultado)\n"
     "    e o grava com esse nome, ou em ARQ (-o - : na saída padrão). Uma falha não deixa\n"
     "    arquivo pela metade.\n",
     comandoBaixar},
    {"arquivos",
     "  plandora-lote arquivos\n"
     "    Lista os arquivos guardados no servidor de eventos: nome, ID do template, tamanho\n"
     "    em bytes e momento (UTC), separados por tabulação.\n",
     comandoArquivos},
};

QByteArray montarUso()
{
    QByteArray uso = "uso: plandora-lote [--locale NOME] [--codificacao NOME] COMANDO ...\n"
                     "     plandora-lote --help | --version\n"
                     "  --locale NOME  configurações regionais de números e datas (ex.: pt_BR);\n"
                     "                 sem ela vale a do usuário.\n"
                     "  --codificacao NOME  codificação dos arquivos de texto: Automática (padrão,\n"
                     "                 detectada), UTF-8, Windows-1252, ISO-8859-1 ou UTF-16.\n"
                     "  ARQUIVO - lê a entrada padrão (formato de --formato, TEXT sem ele); -o -\n"
                     "  escreve na saída padrão. COMANDO --help mostra este texto.\n";
    for (const ComandoLote &c : kComandos)
        uso += c.uso;
    return uso;
}

} // namespace

const char *usoLote()
{
    static const QByteArray uso = montarUso();
    return uso.constData();
}

int main(int argc, char **argv)
{
    UsarPortuguesSemLocale(); // --locale, read below, still wins
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << NomeArquivoDeBytes(QByteArray(argv[i])); // a file name's bytes kept as they are
    // Global options come before the command.
    const auto opcaoGlobal = [](const QString &a) {
        return a == QLatin1String("--locale") || a == QLatin1String("--codificacao");
    };
    while (!argumentos.isEmpty() && opcaoGlobal(argumentos.first())) {
        const QString opcao = argumentos.takeFirst();
        if (argumentos.isEmpty())
            return usoErrado(opcao + QStringLiteral(" precisa de um valor"));
        const QString valor = argumentos.takeFirst();
        if (opcao == QLatin1String("--codificacao")) {
            // Every text file the command reads is decoded so, instead of detected.
            const QString falha = FalhaDoPasso([&] { DefinirCodificacaoLeitura(valor); });
            if (!falha.isNull())
                return usoErrado(falha);
            continue;
        }
        const QLocale locale(valor);
        if (locale.language() == QLocale::C)
            return usoErrado("locale desconhecido");
        // Read by the format settings the first time a mask needs them.
        QLocale::setDefault(locale);
    }
    const auto ajuda = [](const QString &a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); };
    if (!argumentos.isEmpty() && ajuda(argumentos.first()))
        return escreverSaida(usoLote()) ? 0 : 1;
    if (!argumentos.isEmpty() && argumentos.first() == QLatin1String("--version"))
        return escreverSaida("plandora-lote " PLANDORA_VERSAO "\n") ? 0 : 1;
    if (argumentos.isEmpty())
        return usoErrado("falta o comando");
    const QString comando = argumentos.takeFirst();
    for (const ComandoLote &c : kComandos) {
        if (comando != QLatin1String(c.nome))
            continue;
        // The values of formatar are free text: there only a first --help asks for help.
        const bool pediuAjuda = c.executar == comandoFormatar
                                    ? !argumentos.isEmpty() && ajuda(argumentos.first())
                                    : std::any_of(argumentos.begin(), argumentos.end(), ajuda);
        if (pediuAjuda)
            return escreverSaida(usoLote()) ? 0 : 1;
        return c.executar(argumentos);
    }
    return usoErrado("comando desconhecido");
}
