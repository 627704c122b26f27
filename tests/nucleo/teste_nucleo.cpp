// The base of the program's errors, the shared text helpers, and files named by their bytes.
#include "nucleo/erro.h"
#include "nucleo/gravacao_ao_lado.h"
#include "nucleo/nome_em_bytes.h"
#include "nucleo/texto_ascii.h"
#include "nucleo/texto_json.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <new>

namespace {

// The folder's entries, as bytes.
QByteArrayList entradas(const QByteArray &pasta)
{
    QByteArrayList nomes;
    if (DIR *d = ::opendir(pasta.constData())) {
        while (const dirent *e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                nomes << e->d_name;
        ::closedir(d);
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

QByteArray conteudo(const QByteArray &caminho)
{
    QByteArray bytes(64, '\0');
    const int fd = ::open(caminho.constData(), O_RDONLY);
    const ssize_t n = fd >= 0 ? ::read(fd, bytes.data(), bytes.size()) : -1;
    if (fd >= 0)
        ::close(fd);
    return n >= 0 ? bytes.left(n) : QByteArray("(não abre)");
}

bool gravar(const QString &destino, const QByteArray &bytes)
{
    ArquivoParaGravar arquivo(destino);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size() && arquivo.commit();
}

} // namespace

class TesteNucleo : public QObject {
    Q_OBJECT
private slots:
    // The text a failure shows: the program's own message, the one text for memory, what()
    // of anything else; nothing when the step went well.
    void falhaDoPasso()
    {
        QCOMPARE(FalhaDoPasso([] {}), QString());
        QVERIFY(FalhaDoPasso([] {}).isNull());
        QCOMPARE(FalhaDoPasso([] { throw ErroPlandora(CodigoErro::Entrada, QStringLiteral("Arquivo não lido: ç")); }),
                 QString("Arquivo não lido: ç"));
        QCOMPARE(FalhaDoPasso([] { throw std::bad_alloc(); }),
                 QString("Memória insuficiente para concluir a operação."));
        QCOMPARE(FalhaDoPasso([] { throw std::runtime_error("falhou"); }), QString("falhou"));
        const ErroPlandora erro(CodigoErro::Dados, QStringLiteral("sem conexão"));
        QCOMPARE(erro.codigo(), CodigoErro::Dados);
        QCOMPARE(QString::fromUtf8(erro.what()), erro.mensagem());
    }

    void textoJson_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("vazio") << QByteArray() << QByteArray("\"\"");
        QTest::newRow("simples e UTF-8") << QByteArray("São Paulo") << QByteArray("\"São Paulo\"");
        QTest::newRow("aspas e barra") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("formas curtas") << QByteArray("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("outros controles") << QByteArray("\x01\x1f\x7f", 3) << QByteArray("\"\\u0001\\u001f\x7f\"");
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("\"a\\u0000b\"");
        // The first 8 bytes go by the fast path; the escape falls in the second block.
        QTest::newRow("escape depois de 8 bytes") << QByteArray("12345678901\"") << QByteArray("\"12345678901\\\"\"");
        // After an escape the copy goes on 8 bytes at a time from the next byte.
        QTest::newRow("varios escapes num bloco")
            << QByteArray("a\"b\\c\nd\te\"fghijklm\\") << QByteArray("\"a\\\"b\\\\c\\nd\\te\\\"fghijklm\\\\\"");
        QTest::newRow("escape no fim do bloco e na cauda")
            << QByteArray("1234567\"12\\") << QByteArray("\"1234567\\\"12\\\\\"");
        // The last 2 to 7 bytes are read in pieces of 4, 2 and 1 into one word.
        QTest::newRow("cauda de 7 sem escape") << QByteArray("S\xC3\xA3o Lu") << QByteArray("\"S\xC3\xA3o Lu\"");
        QTest::newRow("cauda com escape no ultimo byte") << QByteArray("12345\t") << QByteArray("\"12345\\t\"");
        QTest::newRow("um byte") << QByteArray("\\") << QByteArray("\"\\\\\"");
        // A control byte borrows from the byte above it; a space there must stay a space.
        QTest::newRow("espaco depois de controle")
            << QByteArray("\x01 \x1f abcdefgh", 12) << QByteArray("\"\\u0001 \\u001f abcdefgh\"");
        QTest::newRow("bytes altos, mesmo invalidos, passam") << QByteArray("\xff\xfe\x80S\xC3\xA3o\"\x7f"
                                                                            "12345678")
                                                              << QByteArray("\"\xff\xfe\x80S\xC3\xA3o\\\"\x7f"
                                                                            "12345678\"");
    }
    void textoJson()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QByteArray, esperado);
        std::string saida = "x";
        EscreverTextoJson(saida, std::string_view(texto.constData(), std::size_t(texto.size())));
        QCOMPARE(QByteArray::fromStdString(saida), "x" + esperado);
    }

    // A text longer than the pieces it is escaped in comes out whole, escapes included.
    void textoJsonLongo()
    {
        std::string texto(200000, 'a');
        for (std::size_t i = 0; i < texto.size(); i += 65535)
            texto[i] = '\n';
        std::string esperado = "\"";
        for (const char c : texto)
            esperado += c == '\n' ? std::string("\\n") : std::string(1, c);
        esperado += '"';
        std::string saida;
        EscreverTextoJson(saida, texto);
        QVERIFY(saida == esperado);
    }

    void ascii()
    {
        QCOMPARE(MinusculaAscii('A'), 'a');
        QCOMPARE(MinusculaAscii('Z'), 'z');
        QCOMPARE(MinusculaAscii('['), '[');
        QCOMPARE(MinusculaAscii(char32_t(U'É')), char32_t(U'É'));
        QCOMPARE(MaiusculaAscii(u'a'), u'A');
        QCOMPARE(MaiusculaAscii(u'{'), u'{');
        const std::string_view t = "a\r\nb\rc\n";
        QCOMPARE(DepoisDaQuebra(t, 1), std::size_t(3));
        QCOMPARE(DepoisDaQuebra(t, 4), std::size_t(5));
        QVERIFY(!TerminaLinha(t, 1));
        QVERIFY(TerminaLinha(t, 2));
        QVERIFY(TerminaLinha(t, 4));
        QVERIFY(TerminaLinha(t, 6));
    }
    // A name's bytes go through a QString and back unchanged, whatever they are.
    void nomeEmBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray("pasta/São Paulo €𝄞.csv");
        QTest::newRow("Latin-1") << QByteArray("n\xE3o.csv");
        QTest::newRow("UTF-8 cortado") << QByteArray("a\xC3");
        QTest::newRow("forma longa e surrogate") << QByteArray("\xC0\xAF\xED\xA0\x80");
        QTest::newRow("caractere cujo par termina entre U+DC80 e U+DCFF") << QByteArray("\xF0\x9F\x82\x80\xE3");
    }
    void nomeEmBytes()
    {
        QFETCH(QByteArray, bytes);
        const QString nome = NomeArquivoDeBytes(bytes);
        QCOMPARE(BytesDoNomeArquivo(nome), bytes);
        const QString legivel = NomeArquivoLegivel(nome); // every character one a message can show
        QCOMPARE(QString::fromUtf8(legivel.toUtf8()), legivel);
        QCOMPARE(legivel.contains(QChar::ReplacementCharacter), QString::fromUtf8(bytes) != nome);
    }

    // A file is written by the bytes of its folder and of its own name, given as they travel
    // in the program (U+DC80 to U+DCFF) or as a file dialog shows them (U+FFFD, where one
    // entry of the folder reads so; with two, no folder is guessed).
    void gravacaoPelosBytes()
    {
        QTemporaryDir raiz;
        const QByteArray base = QFile::encodeName(raiz.path());
        const QByteArray pasta = base + "/sa\xED" "das";
        QVERIFY(::mkdir(pasta.constData(), 0755) == 0);
        const auto apagar = qScopeGuard([&] { // QTemporaryDir cannot name what is in it
            for (const QByteArray &nome : entradas(pasta))
                ::unlink(pasta + '/' + nome);
            ::rmdir(pasta.constData());
            ::rmdir(base + "/sa\xE9" "das");
        });
        QVERIFY(gravar(NomeArquivoDeBytes(pasta + "/n\xE3o.txt"), "um"));
        QVERIFY(gravar(QString::fromUtf8(pasta + "/dois.txt"), "dois"));
        QCOMPARE(entradas(pasta), (QByteArrayList{"dois.txt", "n\xE3o.txt"}));
        QCOMPARE(conteudo(pasta + "/n\xE3o.txt"), QByteArray("um"));
        QVERIFY(ExisteNoCaminho(QString::fromUtf8(pasta + "/n\xE3o.txt")));

        QVERIFY(::mkdir(base + "/sa\xE9" "das", 0755) == 0); // shown with U+FFFD, it reads the same
        QVERIFY(!gravar(QString::fromUtf8(pasta + "/tres.txt"), "tres"));
        QCOMPARE(entradas(pasta), (QByteArrayList{"dois.txt", "n\xE3o.txt"}));
        QCOMPARE(entradas(base + "/sa\xE9" "das"), QByteArrayList());
    }

    // The file takes the target's place only when committed: dropped, the old one stays and
    // nothing is left beside it. A symbolic link stays a link, and the file it points at
    // keeps its permissions; a folder is never replaced.
    void gravacaoAoLado()
    {
        QTemporaryDir raiz;
        const QByteArray pasta = QFile::encodeName(raiz.path());
        const QString alvo = raiz.filePath("alvo.txt"), atalho = raiz.filePath("atalho.txt");
        QVERIFY(gravar(alvo, "antigo"));
        QVERIFY(::chmod(pasta + "/alvo.txt", 0640) == 0);
        {
            ArquivoParaGravar arquivo(alvo);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("metade");
            QCOMPARE(entradas(pasta).size(), 2);
        }
        {
            ArquivoParaGravar arquivo(alvo);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("metade");
            arquivo.cancelWriting();
            QVERIFY(!arquivo.commit());
        }
        QCOMPARE(entradas(pasta), QByteArrayList{"alvo.txt"});
        QCOMPARE(conteudo(pasta + "/alvo.txt"), QByteArray("antigo"));

        QVERIFY(QFile::link(alvo, atalho));
        QVERIFY(gravar(atalho, "novo"));
        QVERIFY(QFileInfo(atalho).isSymLink());
        QCOMPARE(conteudo(pasta + "/alvo.txt"), QByteArray("novo"));
        struct stat info;
        QVERIFY(::stat(pasta + "/alvo.txt", &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0640));

        ArquivoParaGravar sobrePasta(raiz.path());
        QVERIFY(!sobrePasta.open(QIODevice::WriteOnly));
        QCOMPARE(sobrePasta.errorString(), QString("é uma pasta, não um arquivo"));
        ArquivoParaGravar semPasta(raiz.filePath("n\u00E3o existe/a.txt"));
        QVERIFY(!semPasta.open(QIODevice::WriteOnly));
        QCOMPARE(semPasta.errorString(), QString("a pasta não existe"));
        QCOMPARE(entradas(pasta), (QByteArrayList{"alvo.txt", "atalho.txt"}));
    }

};

QTEST_APPLESS_MAIN(TesteNucleo)
#include "teste_nucleo.moc"
