// The template table client against a running data server (PLANDORA_DADOS_URL):
//   bench_templates semear N            stores N small templates (in batches of 500)
//   bench_templates semear-grande MB    stores one template whose mapping text is MB megabytes
//   bench_templates listar              opens the table (every row) and reads each record
//   bench_templates abrir NOME          opens the table, reads that template and its mapping
// Prints the time of the step and the peak memory of this process.
#include "servicos/biblioteca.h"
#include "servicos/sessao_servidor.h"
#include "templates/cliente_template.h"
#include "templates/registro_template.h"
#include "templates/texto_grade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// ru_maxrss is in KiB on Linux; dividing by 1024 gives MiB.
double picoMiB()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss / 1024.0;
}

// The 4-row table has rows 1–3 filled across columns 0–4, which makes 15 cells such as "campo2_3".
// The number in the name keeps each template distinct.
TTemplateVO pequeno(int i)
{
    TTemplateVO r;
    TabelaMapeamento t;
    t.setRowCount(4);
    for (int l = 1; l < 4; ++l)
        for (int c = 0; c < 5; ++c)
            t.setCelula(c, l, QStringLiteral("campo%1_%2").arg(l).arg(c));
    PreencherTemplate(r, {QStringLiteral("TEXT"), QStringLiteral("tabela"), 1, 0, true}, t);
    r.Nome = QStringLiteral("template %1").arg(i);
    r.FormatoEntrada = QStringLiteral("TEXT");
    return r;
}

// The table has megabytes × 10 000 rows of four cells each, plus row 0, so 5 MB gives 50 000
// filled rows.
TTemplateVO grande(int megabytes)
{
    TabelaMapeamento t;
    const int linhas = megabytes * 10000; // about 100 bytes of text per mapping row
    t.setRowCount(linhas + 1);
    for (int l = 1; l <= linhas; ++l) {
        t.setCelula(0, l, QStringLiteral("campo_original_%1").arg(l));
        t.setCelula(1, l, QStringLiteral("campo_desejado_%1").arg(l));
        t.setCelula(2, l, QStringLiteral("valor de exemplo"));
        t.setCelula(3, l, QStringLiteral("[#,##0.00]"));
    }
    TTemplateVO r;
    PreencherTemplate(r, {QStringLiteral("SQL"), QStringLiteral("grande"), 2, 1, false}, t);
    r.Nome = QStringLiteral("grande");
    r.FormatoEntrada = QStringLiteral("TEXT");
    return r;
}

// Each row is inserted and posted here; the commands send the accumulated rows by calling
// aplicarAtualizacoes themselves.
void guardar(ClienteTabelaTemplate &t, const TTemplateVO &r)
{
    t.inserir();
    GravarTemplateNaLinha(t, r, r.Nome, r.Md5Nome);
    t.postar();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.isEmpty())
        return 2;
    // The account comes from the environment, with the password passed through GerarMD5 before it
    // is handed over.
    DefinirContaServidor({qEnvironmentVariable("PLANDORA_EMAIL"), GerarMD5(qEnvironmentVariable("PLANDORA_SENHA"))});
    try {
        ClienteTabelaTemplate t;
        QElapsedTimer relogio;
        relogio.start();
        if (a[0] == u"semear") {
            const int n = a.value(1).toInt();
            for (int i = 0; i < n; ++i) {
                guardar(t, pequeno(i));
                // Updates go out after every 500th row and after the last one: for n = 1200 that
                // is after rows 500, 1000 and 1200.
                if ((i + 1) % 500 == 0 || i + 1 == n)
                    t.aplicarAtualizacoes();
            }
        } else if (a[0] == u"semear-grande") {
            const TTemplateVO r = grande(a.value(1).toInt());
            std::printf("texto de mapeamento: %.1f MB\n", r.Configuracoes.toUtf8().size() / 1e6);
            // The clock restarts after the large template is built, so only storing and sending it
            // are timed.
            relogio.restart();
            guardar(t, r);
            t.aplicarAtualizacoes();
        } else if (a[0] == u"listar") {
            t.abrir();
            qint64 total = 0;
            // Every row is visited and decoded. The summed name lengths make the exit status 1
            // when nothing with a name was read.
            for (int i = 0; i < t.linhas(); ++i) {
                t.irPara(i);
                total += LerTemplateDaLinha(t).Nome.size();
            }
            std::printf("listar: %d templates, %.3f s, pico de memória do cliente %.1f MiB\n", t.linhas(),
                        relogio.nsecsElapsed() / 1e9, picoMiB());
            return total > 0 ? 0 : 1;
        } else if (a[0] == u"abrir") {
            t.abrir();
            TTemplateVO r;
            // The scan covers every row and keeps the last one whose NOME matches. With no match,
            // r stays empty, the mapping has no rows and the exit status is 1.
            for (int i = 0; i < t.linhas(); ++i) {
                t.irPara(i);
                if (t.campoTexto(QStringLiteral("NOME")) == a.value(1))
                    r = LerTemplateDaLinha(t);
            }
            TabelaMapeamento tabela;
            LerTextoGrade(r.Configuracoes, tabela);
            std::printf(
                "abrir \"%s\": %d linhas de mapeamento (%.1f MB), %.3f s, pico de memória do cliente %.1f MiB\n",
                qPrintable(r.Nome), tabela.linhasMapeamento(), r.Configuracoes.toUtf8().size() / 1e6,
                relogio.nsecsElapsed() / 1e9, picoMiB());
            return tabela.linhasMapeamento() > 0 ? 0 : 1;
        } else {
            return 2;
        }
        // Only the two seeding commands reach this line; listar and abrir return with their own
        // report.
        std::printf("%s: %.3f s\n", qPrintable(a[0]), relogio.nsecsElapsed() / 1e9);
    } catch (const ErroDados &e) {
        // Any ErroDados from the client ends the run with its message and status 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.mensagem()));
        return 1;
    }
    return 0;
}
