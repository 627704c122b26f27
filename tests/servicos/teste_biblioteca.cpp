// The digest and the e-mail check that the sign-in relies on.
#include "servicos/biblioteca.h"

#include <QTest>

class TesteBiblioteca : public QObject {
    Q_OBJECT
private slots:
    void md5_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // These are the well-known MD5 digests of the empty string and "abc", written as lowercase
        // hex.
        QTest::newRow("vazio") << ""
                               << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("ascii") << "abc"
                               << "900150983cd24fb0d6963f7d28e17f72";
        // Every code unit outside ASCII counts as "?": "sé" hashes as "s?".
        QTest::newRow("acento vira interrogacao") << QString::fromUtf8("sé") << QString(GerarMD5("s?"));
        QTest::newRow("fora do BMP, duas unidades") << QString::fromUtf8("a😀") << QString(GerarMD5("a??"));
    }
    void md5()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(GerarMD5(texto), esperado);
    }

    void validarEmail_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        // Taken together, the rows accept any trimmed text with something before the '@' and at
        // least two characters between the '@' and a later '.'. Nothing is required after the dot.
        QTest::newRow("minimo") << "a@bc.d" << true;
        QTest::newRow("nada depois do ponto") << "a@bc." << true;
        QTest::newRow("brancos nas pontas") << "  a@bc.d \t" << true;
        // The second '@' counts as one of the two characters before the dot.
        QTest::newRow("dois arrobas seguidos") << "a@@bc." << true;
        QTest::newRow("comum") << "ana.souza@empresa.com.br" << true;
        QTest::newRow("comeca com arroba") << "@bc.d" << false;
        QTest::newRow("termina no arroba") << "a@" << false;
        QTest::newRow("sem ponto depois") << "a.b@cd" << false;
        // Only one character lies between the '@' and the dot, so the address is rejected.
        QTest::newRow("um caractere antes do ponto") << "a@b.cd" << false;
        QTest::newRow("sem arroba") << "abc.de" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void validarEmail()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(ValidarEmail(texto), valido);
    }
};

QTEST_APPLESS_MAIN(TesteBiblioteca)
#include "teste_biblioteca.moc"
