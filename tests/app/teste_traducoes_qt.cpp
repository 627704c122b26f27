// Qt's own texts are Portuguese: a question through the program's dialogs reads Sim/Não.
#include "app/dialogos_qt.h"
#include "app/traducoes_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

class TesteTraducoesQt : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Translators installed by one row stay on the application, so every translator child is
        // removed and deleted before the next row. That way each locale's result does not depend
        // on the row before. Only translators parented to the application are found here.
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    void pergunta_sim_nao_data()
    {
        QTest::addColumn<QLocale>("local");
        QTest::addColumn<int>("clicar"); // 0 Sim, 1 Não
        QTest::newRow("pt_BR, Sim") << QLocale(QLocale::Portuguese, QLocale::Brazil) << 0;
        QTest::newRow("pt_PT, Não") << QLocale(QLocale::Portuguese, QLocale::Portugal) << 1;
        // A machine in English still gets a Portuguese program.
        QTest::newRow("en_US, Não") << QLocale(QLocale::English, QLocale::UnitedStates) << 1;
    }
    void pergunta_sim_nao()
    {
        QFETCH(QLocale, local);
        QFETCH(int, clicar);
        QVERIFY(InstalarTraducoesQt(*QCoreApplication::instance(), local));
        DialogosQt dialogos(nullptr);
        QStringList textos;
        // A zero-delay timer fires only once an event loop runs, which here is the dialog's modal
        // loop inside perguntar. So the message box is already up and active when this runs.
        QTimer::singleShot(0, [&] {
            auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(caixa);
            QPushButton *sim = qobject_cast<QPushButton *>(caixa->button(QMessageBox::Yes));
            QPushButton *nao = qobject_cast<QPushButton *>(caixa->button(QMessageBox::No));
            // Ampersands are stripped because they only mark keyboard shortcuts, and a translation
            // may place one anywhere in the label.
            textos << sim->text().remove(QLatin1Char('&')) << nao->text().remove(QLatin1Char('&'));
            (clicar == 0 ? sim : nao)->click();
        });
        // Starts as the opposite of the expected answer, so a callback that never runs fails the
        // last comparison.
        Resposta resposta = clicar == 0 ? Resposta::Nao : Resposta::Sim;
        dialogos.perguntar(QStringLiteral("Deseja continuar?"), [&](Resposta r) { resposta = r; });
        QCOMPARE(textos, QStringList({QStringLiteral("Sim"), QString::fromUtf8("Não")}));
        QCOMPARE(resposta, clicar == 0 ? Resposta::Sim : Resposta::Nao);
    }
};

QTEST_MAIN(TesteTraducoesQt)
#include "teste_traducoes_qt.moc"
