// Edit masks: fixed characters placed among the value's, left to right or right to left.
#include "apoio_mascaras.h"

// Each row fills every position letter with the value's next character, unchecked, and copies
// every other mask character as fixed text.
class TesteMascaraEdicao : public QObject {
    Q_OBJECT
private slots:
    void casos_data()
    {
        colunasCasos();
        caso("todas as letras de posicao", "0-9-#-L-l-A-a-C-c", "123456789", "1-2-3-4-5-6-7-8-9");
        // With an empty value each position becomes a space, so "(00) 0" gives "(  )  ".
        caso("valor vazio", "(00) 0", "", "(  )  ");
        caso("mais posicoes que caracteres", "000.000", "12", "12 .   ");
        // Characters past the last position are appended after the mask's text: 12/3456.
        caso("menos posicoes que caracteres", "00/00", "123456", "12/3456");
        caso("nada e verificado", "00.00", "ab;x", "ab.;x");
        caso("barra escapa o proximo", "\\0\\\\0\\/0", "12", "0\\1/2");
        caso("barra final ignorada", "00\\", "12", "12");
        caso("diretivas nao escrevem", "<>00", "ab", "ab");
        caso("hh:nn e edicao", "hh:nn", "14:30", "hh:nn14:30");
        caso("ponto e virgula final perdido", "000-000;", "123456", "123-456");
        caso("penultimo ponto e virgula", "000-00;0", "12345", "123-45;");
        caso("ponto e virgula no meio fica", "00;00-0", "12345", "12;34-5");
        // "!" fills from the right: 56 and 34 take the last positions and the excess 12 goes in
        // front.
        caso("direita para a esquerda com excesso", "!00-00", "123456", "1234-56");
        // A short value right-aligned leaves the leading positions blank.
        caso("direita para a esquerda curto", "!(00) 0000-0000", "33334444", "(  ) 3333-4444");
        caso("exclamacao no fim", "000-000!", "12345", " 12-345");
        caso("exclamacao escapada e fixa", "\\!000", "12", "!12 ");
        caso("direita sem valor", "!0-0", "", " - ");
    }
    void casos() { conferirResultado(); }

    void separadores_das_configuracoes()
    {
        // "/" and ":" stand for the date and time separators of the settings.
        ConfiguracoesFormato cfg = configuracoesPtBR();
        // Odd separators show which mask characters come from the settings.
        cfg.separadorData = u'.';
        cfg.separadorHora = u'h';
        // "01021230" gives "01.02 12h30", with "/" and ":" replaced by '.' and 'h'.
        QCOMPARE(MascaraCompilada("00/00 00:00", cfg).aplicar(u"01021230"), QStringLiteral("01.02 12h30"));
        QCOMPARE(MascaraCompilada("!00/00", cfg).aplicar(u"0102"), QStringLiteral("01.02"));
    }
};

QTEST_APPLESS_MAIN(TesteMascaraEdicao)
#include "teste_mascara_edicao.moc"
