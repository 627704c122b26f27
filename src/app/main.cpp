// plandora: the desktop program.

#include "app/dialogo_login.h"
#include "app/dialogos_qt.h"
#include "app/estilo.h"
#include "app/janela_principal.h"
#include "app/traducoes_qt.h"
#include "entrada/nome_arquivo.h"
#include "layout/configuracoes_formato.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

// Printed by --help; it describes the optional file argument and the environment variables the
// program reads.
const char *const kUso = "Uso: plandora [ARQUIVO]\n"
                         "     plandora --help | --version\n"
                         "Abre a janela do Vexo Plandora, que pede o login antes de tudo. Depois dele, ARQUIVO\n"
                         "(se dado) é carregado como entrada, no formato que a extensão indica: .xls EXCEL,\n"
                         ".sql SQL, .json JSON, .xml XML, qualquer outra TEXT.\n"
                         "\n"
                         "Ambiente:\n"
                         "  PLANDORA_USUARIO_URL  serviço de usuários (padrão\n"
                         "                        http://localhost:8137/vorazuru/multi/plandora/serverUsuario.php)\n"
                         "  PLANDORA_DADOS_URL    servidor de dados, os templates (padrão http://localhost:8135)\n"
                         "  PLANDORA_EVENTOS_URL  servidor de eventos, os arquivos (padrão http://localhost:8136)\n"
                         "  PLANDORA_CA           arquivo PEM de autoridades aceitas além das do sistema (https://)\n"
                         "  PLANDORA_TEMPLATES    1 mostra os botões de template\n"
                         "  PLANDORA_TIMEOUT      segundos de espera por um serviço remoto (padrão 30)\n"
                         "  PLANDORA_DOCUMENTOS   pasta em que os arquivos de saída são gravados\n"
                         "  PLANDORA_CODEPAGE     página de código dos textos sem BOM (padrão windows-1252)\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        // Any argument position counts, and the first --help, -h or --version found decides; a
        // failed write to stdout gives exit status 1.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return std::fputs(kUso, stdout) < 0 ? 1 : 0;
        // PLANDORA_VERSAO has to be a string literal, because it is joined to the text around it
        // at compile time.
        if (std::strcmp(argv[i], "--version") == 0)
            return std::fputs("plandora " PLANDORA_VERSAO "\n", stdout) < 0 ? 1 : 0;
    }
    QApplication aplicacao(argc, argv);
    UsarPortuguesSemLocale();
    QApplication::setApplicationName(QStringLiteral("plandora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vexo Plandora"));
    QApplication::setDesktopFileName(QStringLiteral("br.com.vexo.Plandora"));
    // The style and the Qt translations are set before any dialog or window is built, so those are
    // created with them.
    AplicarEstilo(aplicacao);
    InstalarTraducoesQt(aplicacao);

    // One dialog service with no parent serves both the login and the main window.
    DialogosQt dialogos(nullptr);
    TFPrincipal janela(dialogos);
    // Nothing of the main window can be used before the user signs in.
    if (!ExigirLogin(dialogos, janela.EmailLogin, &janela))
        return 0;
    // This is reached only after ExigirLogin succeeds; a failed login returns 0 before the window
    // is ever shown.
    janela.showMaximized();
    // A file given by "Abrir com" (QApplication took its own options out of the list).
    const QStringList arquivos = aplicacao.arguments().mid(1);
    // Only the first remaining argument is loaded, and any further ones are ignored; the raw argc
    // and argv go along with it to ArgumentoComoNomeArquivo.
    if (!arquivos.isEmpty())
        janela.AbrirArquivo(ArgumentoComoNomeArquivo(argc, argv, arquivos.first()));
    // The event loop runs until the last window closes, and its result becomes the exit status.
    return QApplication::exec();
}
