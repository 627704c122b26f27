// The viewer that stands in for a memo: it must show the lines a memo shows, however the
// text is split into blocks, and keep the keys, the selection and the copy a reader uses.
#include "app/carga_memo.h"
#include "app/realce_sintaxe.h"
#include "app/visor_texto.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <stdexcept>

namespace {

// The text's bytes in blocks that end at each of cortes.
struct Partido {
    std::vector<std::string> blocos;
    Partido(const QByteArray &texto, const QList<int> &cortes)
    {
        int de = 0;
        // Cuts must not decrease; an extra cut at the text's size makes the last block run to the
        // end. Equal cuts give empty blocks. For "um\r\ndois\r\ntrês" with cuts {3, 9}, the blocks
        // are "um\r", "\ndois\r" and "\ntrês".
        for (int corte : cortes + QList<int>{int(texto.size())}) {
            blocos.emplace_back(texto.constData() + de, std::size_t(corte - de));
            de = corte;
        }
    }
    BlocosTexto fonte() const
    {
        // The scratch string is ignored and a view into the stored block is returned, so the
        // Partido must outlive every read the viewer makes.
        return {blocos.size(), [this](std::size_t k, std::string &) { return std::string_view(blocos[k]); }};
    }
};

QStringList linhasDoVisor(const VisorTexto &visor)
{
    QStringList r;
    for (qsizetype n = 0; n < visor.linhas(); ++n)
        r << visor.linha(n);
    return r;
}

} // namespace

class TesteVisorTexto : public QObject {
    Q_OBJECT

private slots:
    void mostra_as_linhas_do_memo_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QList<int>>("cortes");
        QTest::newRow("LF, linha final vazia") << QByteArray("a\nbb\n\nccc\n") << QList<int>{};
        // The CR of each CR LF ends one block and its LF starts the next, so the pair must still
        // count as a single break.
        QTest::newRow("CR LF partido entre blocos") << QByteArray("um\r\ndois\r\ntrês") << QList<int>{3, 9};
        QTest::newRow("CR sozinho, no fim de um bloco") << QByteArray("a\rb\r\rc\r") << QList<int>{2, 4, 7};
        QTest::newRow("CR no fim do texto") << QByteArray("x\r") << QList<int>{};
        // Blocks at 0 and a repeated 2 are empty; the cuts at 2 and 12 fall inside multi-byte
        // characters, splitting a two-byte letter and the four-byte emoji.
        QTest::newRow("blocos vazios e acentos partidos")
            << QByteArray("ação\nçé🙂\nfim") << QList<int>{0, 2, 2, 9, 12};
        QTest::newRow("linha cortada") << QByteArray("curta\n" + QByteArray(150000, 'x') + "é\nfim")
                                       << QList<int>{70000};
        QByteArray muitas;
        for (int i = 0; i < 1000; ++i)
            muitas += "linha " + QByteArray::number(i) + (i % 3 ? "\n" : "\r\n");
        QTest::newRow("mil linhas") << muitas << QList<int>{5000, 5001};
    }
    void mostra_as_linhas_do_memo()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QList<int>, cortes);
        QPlainTextEdit memo;
        RealceSintaxe realce(nullptr, EsquemaRealce::sql());
        carregarMemo(&memo, &realce, QString::fromUtf8(texto), EsquemaRealce::sql());
        const Partido partido(texto, cortes);
        VisorTexto visor;
        visor.mostrar(partido.fonte());
        // The memo loaded from the same text is the reference: each viewer line must equal the
        // memo's line at the same index.
        QCOMPARE(linhasDoVisor(visor), memo.toPlainText().split(QLatin1Char('\n')));
        // Everything copied: the file's text with its breaks as LF, a line shown cut whole.
        visor.selecionarTudo();
        QString esperado = QString::fromUtf8(texto);
        // CR LF is replaced before a lone CR; in the other order each CR LF would become two
        // breaks.
        esperado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QCOMPARE(visor.textoSelecionado(), esperado);
    }

    void teclado_selecao_e_copia()
    {
        QByteArray texto;
        for (int i = 0; i < 2000; ++i)
            texto += "linha " + QByteArray::number(i) + "\n";
        // With about 7000 bytes before the cut, the break between the blocks lands mid-file, so
        // scrolling and selection cross it.
        const Partido partido(texto, {7000});
        VisorTexto visor;
        visor.resize(400, 300);
        visor.show();
        visor.mostrar(partido.fonte());
        QVERIFY(QTest::qWaitForWindowExposed(&visor));
        QScrollBar *barra = visor.verticalScrollBar();
        QTest::keyClick(&visor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(barra->value(), barra->maximum());
        QVERIFY(barra->maximum() > 1900);
        QTest::keyClick(&visor, Qt::Key_PageUp);
        QVERIFY(barra->value() < barra->maximum());
        QTest::keyClick(&visor, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(barra->value(), 0);
        QTest::keyClick(&visor, Qt::Key_PageDown);
        QVERIFY(barra->value() > 0);
        QTest::keyClick(&visor, Qt::Key_Home, Qt::ControlModifier);

        // Part of a line to part of another, backwards as well.
        visor.selecionar({1001, 7}, {999, 6});
        QTest::keyClick(&visor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("999\nlinha 1000\nlinha 1"));

        // Dragging the mouse from the start of the first line to the third.
        const int altura = visor.fontMetrics().lineSpacing();
        QTest::mousePress(visor.viewport(), Qt::LeftButton, {}, QPoint(1, altura / 2));
        // Built by hand so the move event reports the left button still held, which is what makes
        // it a drag.
        QMouseEvent arrasto(QEvent::MouseMove, QPointF(1, 2 * altura + altura / 2),
                            visor.viewport()->mapToGlobal(QPointF(1, 2 * altura + altura / 2)), Qt::NoButton,
                            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(visor.viewport(), &arrasto);
        // The drag ends in the third line at x = 1, which is before its first character, so the
        // selection stops right after the second line's break.
        QCOMPARE(visor.textoSelecionado(), QString("linha 0\nlinha 1\n"));
        QTest::keyClick(&visor, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(visor.textoSelecionado(), QString::fromUtf8(texto));
    }

    // A block that can no longer be read (its temporary file gone) shows empty; nothing breaks.
    void bloco_ilegivel_nao_derruba()
    {
        bool legivel = true;
        const std::string bloco = "a\nb\n";
        VisorTexto visor;
        visor.resize(300, 200);
        visor.show();
        // Two blocks of "a\nb\n"; the reader throws once legivel is cleared.
        visor.mostrar({2, [&](std::size_t, std::string &) -> std::string_view {
                           if (!legivel)
                               throw std::runtime_error("sem arquivo");
                           return bloco;
                       }});
        // "a\nb\na\nb\n" has four breaks, and the empty line after the last one makes five lines.
        QCOMPARE(visor.linhas(), 5);
        legivel = false;
        QCOMPARE(visor.linha(3), QString());
        QCOMPARE(visor.linha(0), QString());
        visor.selecionarTudo();
        QVERIFY(!visor.textoSelecionado().contains(QLatin1Char('a')));
        // Painting must also read through the throwing block without the exception escaping.
        visor.repaint();
    }
};

QTEST_MAIN(TesteVisorTexto)
#include "teste_visor_texto.moc"
