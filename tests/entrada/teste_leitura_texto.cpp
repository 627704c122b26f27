/*
 * Checks how raw bytes become text. DecodificarTexto picks an encoding from a byte-order mark,
 * from UTF-8 validity, or by falling back to a code page, and reports which one it chose.
 * DefinirCodificacaoLeitura fixes one encoding for LerArquivoTexto and PareceBinario until it is
 * reset with an empty name. ParaCadaLinha splits bytes into lines. The chosen encoding is
 * process-wide, so the slots that set it reset it before comparing, and a failing row does not
 * carry it into later rows.
 */
#include "entrada/erro_entrada.h"
#include "entrada/leitura_texto.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TesteLeituraTexto : public QObject {
    Q_OBJECT
private slots:
    // The rows walk each detection branch. A mark selects UTF-8 or UTF-16 of either byte order and
    // is dropped from the text. Unmarked bytes that validate as UTF-8 decode as UTF-8. Anything
    // else falls back to Windows-1252, where the five bytes that code page leaves undefined become
    // control characters of the same value instead of being lost.
    void decodificacao_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("ascii") << QByteArray("a;b") << "a;b";
        QTest::newRow("marca UTF-8") << QByteArray("\xEF\xBB\xBFS\xC3\xA3o") << QStringLiteral("São");
        QTest::newRow("marca UTF-16 LE") << QByteArray("\xFF\xFEX\0\xE3\0", 6) << QStringLiteral("Xã");
        QTest::newRow("marca UTF-16 BE") << QByteArray("\xFE\xFF\0X\0\xE3", 6) << QStringLiteral("Xã");
        QTest::newRow("windows-1252") << QByteArray("Jo\xE3o \x80 \x93x\x94") << QStringLiteral("João € “x”");
        QTest::newRow("bytes indefinidos do 1252 preservados")
            << QByteArray("a\x81\x8D\x8F\x90\x9D") << QStringLiteral("a\u0081\u008D\u008F\u0090\u009D");
        QTest::newRow("UTF-8 sem marca") << QByteArray("S\xC3\xA3o Jos\xC3\xA9") << QStringLiteral("São José");
        // A lead byte with no continuation makes the whole input invalid UTF-8, so the fallback
        // reads 0xC3 as the single 1252 character Ã.
        QTest::newRow("UTF-8 truncado cai no 1252") << QByteArray("S\xC3") << QStringLiteral("SÃ");
        // The expected string is built with an explicit length so that the embedded NUL is part of
        // it and does not end it.
        QTest::newRow("NUL mantido") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\u0000b", 3);
    }
    void decodificacao()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, esperado);
        // toStdString copies by the QByteArray's size, so embedded NULs reach the decoder intact.
        QCOMPARE(DecodificarTexto(bytes.toStdString()).paraQString(), esperado);
    }

    // Every refused input here carries a mark that commits to an encoding, unlike the unmarked bad
    // bytes above, which fall back to 1252. The last row is 0xD800 stored little-endian, a high
    // surrogate with nothing after it.
    void erros_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("UTF-16 com bytes impares") << QByteArray("\xFF\xFEX\0Y", 5) << "ímpar";
        QTest::newRow("marca UTF-8 com bytes invalidos") << QByteArray("\xEF\xBB\xBF\xFF") << "UTF-8";
        QTest::newRow("UTF-16 com surrogate solto") << QByteArray("\xFF\xFE\x00\xD8", 4) << "UTF-16";
    }
    void erros()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, trecho);
        try {
            DecodificarTexto(bytes.toStdString());
            QFAIL("deveria falhar");
        } catch (const ErroEntrada &erro) {
            // Only a fragment of the message is required, and the full message is printed when it
            // is missing.
            QVERIFY2(erro.mensagem().contains(trecho), qPrintable(erro.mensagem()));
        }
    }

    // Large texts are checked in parts, one per core: a character across a part's edge or
    // a bad byte in the last part must count as in one pass.
    void texto_grande_em_partes()
    {
        // 20u << 20 is 20,971,520 bytes. Each repeat is 13 bytes with two-byte and three-byte
        // characters, so multi-byte sequences land across the edges of the parts.
        std::string grande;
        while (grande.size() < (20u << 20))
            grande += "ação, €; ";
        QCOMPARE(DecodificarTexto(grande).codificacao(), CodificacaoTexto::Utf8);
        std::string ruim = grande;
        // The pattern ends in a space, which becomes a lead byte with nothing after it, so only
        // the last part is invalid.
        ruim.back() = '\xE9'; // é in Windows-1252: not UTF-8
        const TextoArquivo lido = DecodificarTexto(ruim);
        QCOMPARE(lido.codificacao(), CodificacaoTexto::Ansi);
        QVERIFY(lido.paraQString().endsWith(QStringLiteral("é")));
        // The first part, valid by itself, must follow the whole text into 1252, so each two-byte
        // ç and ã shows as two Latin characters.
        QVERIFY(lido.paraQString().startsWith(QStringLiteral("aÃ§Ã£o")));
    }

    // The environment variable replaces Windows-1252 as the fallback code page and is read on each
    // call. In ISO-8859-15, 0xA4 is the euro sign. An unknown name makes decoding throw instead of
    // falling back.
    void outra_pagina_de_codigo()
    {
        qputenv("PLANDORA_CODEPAGE", "ISO-8859-15");
        QCOMPARE(DecodificarTexto("\xA4").paraQString(), QStringLiteral("€"));
        qputenv("PLANDORA_CODEPAGE", "nao-existe");
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, DecodificarTexto("\xA4"));
        // This runs only when both checks above pass.
        qunsetenv("PLANDORA_CODEPAGE");
    }

    // A chosen encoding decodes the bytes whatever the detection would guess.
    void codificacao_escolhida_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("esperado"); // empty: refused
        // Names match regardless of case, as "utf-8" and "UTF-8" show.
        QTest::newRow("UTF-8 sem acentos") << "utf-8" << QByteArray("a;b") << "a;b";
        QTest::newRow("UTF-8 com marca") << "UTF-8" << QByteArray("\xEF\xBB\xBFS\xC3\xA3o") << "São";
        // A chosen UTF-8 refuses invalid bytes, where detection would have fallen back to 1252.
        QTest::newRow("UTF-8 recusa o 1252") << "UTF-8" << QByteArray("Jo\xE3o") << "";
        // Valid UTF-8 that was really written in 1252 ("Ã£" typed on purpose).
        QTest::newRow("1252 em bytes que parecem UTF-8") << "Windows-1252" << QByteArray("S\xC3\xA3o") << "SÃ£o";
        // ISO-8859-1 maps 0x80 to the control character U+0080, not to the euro sign 1252 gives
        // it.
        QTest::newRow("ISO-8859-1 sem euro") << "ISO-8859-1" << QByteArray("\x80\xE9") << "\u0080é";
        // Without a mark, UTF-16 is read little-endian. A mark overrides this, as the big-endian
        // row shows, and it is dropped from the text.
        QTest::newRow("UTF-16 sem marca e LE") << "UTF-16" << QByteArray("X\0\xE3\0", 4) << "Xã";
        QTest::newRow("UTF-16 com marca BE") << "UTF-16" << QByteArray("\xFE\xFF\0X", 4) << "X";
        QTest::newRow("UTF-16 impar") << "UTF-16" << QByteArray("X\0Y", 3) << "";
        // The localized "automatic" name restores detection, so these bytes decode as UTF-8.
        QTest::newRow("Automatica detecta") << QString::fromUtf8("Automática") << QByteArray("S\xC3\xA3o") << "São";
    }
    void codificacao_escolhida()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, esperado);
        DefinirCodificacaoLeitura(nome);
        QTemporaryDir pasta;
        QFile arquivo(pasta.filePath("a.txt"));
        QVERIFY(arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size());
        arquivo.close();
        // lido stays empty when reading throws, which is how refused rows match their empty
        // expected value.
        QString lido;
        try {
            lido = LerArquivoTexto(arquivo.fileName()).paraQString();
        } catch (const ErroEntrada &) {
        }
        DefinirCodificacaoLeitura(QString());
        QCOMPARE(lido, esperado);
        // The unknown name is refused and the encoding stays unset, as reset two lines above.
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, DefinirCodificacaoLeitura("EBCDIC"));
        QCOMPARE(CodificacaoLeitura(), QString());
    }

    // A NUL near the start marks the bytes as binary, unless a UTF-16 mark or a chosen UTF-16
    // accounts for the zero bytes. A NUL after the first 64 KB is not looked at.
    void parece_binario_data()
    {
        QTest::addColumn<QByteArray>("inicio");
        QTest::addColumn<QString>("codificacao");
        QTest::addColumn<bool>("binario");
        QTest::newRow("texto") << QByteArray("a;b\n") << "" << false;
        QTest::newRow("NUL") << QByteArray("PK\3\4\0\0", 6) << "" << true;
        QTest::newRow("UTF-16 com marca") << QByteArray("\xFF\xFE"
                                                        "a\0",
                                                        4)
                                          << "" << false;
        QTest::newRow("UTF-16 escolhido") << QByteArray("a\0b\0", 4) << "UTF-16" << false;
        // The NUL lands at offset 65,536, just past the examined window.
        QTest::newRow("NUL depois de 64 KB") << QByteArray(64 * 1024, 'a') + QByteArray(1, '\0') << "" << false;
    }
    void parece_binario()
    {
        QFETCH(QByteArray, inicio);
        QFETCH(QString, codificacao);
        QFETCH(bool, binario);
        DefinirCodificacaoLeitura(codificacao);
        const bool resultado = PareceBinario(std::string_view(inicio.constData(), std::size_t(inicio.size())));
        DefinirCodificacaoLeitura(QString());
        QCOMPARE(resultado, binario);
    }

    // Breaks are LF, CR LF or a lone CR. A final break ends the last line without opening an empty
    // one, while LF followed by CR counts as two breaks.
    void linhas_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QStringList>("linhas");
        QTest::newRow("quebra final nao cria linha") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF e CR") << QByteArray("a\r\nb\rc") << QStringList{"a", "b", "c"};
        QTest::newRow("linhas vazias") << QByteArray("\n\r\n\r") << QStringList{"", "", ""};
        QTest::newRow("LF CR sao duas quebras") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("vazio") << QByteArray() << QStringList{};
    }
    void linhas()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QStringList, linhas);
        QStringList lidas;
        ParaCadaLinha(std::string_view(texto.constData(), std::size_t(texto.size())),
                      [&](std::string_view l) { lidas << QString::fromUtf8(l.data(), qsizetype(l.size())); });
        QCOMPARE(lidas, linhas);
    }

    // Both a directory and a missing path must throw rather than yield empty text.
    void arquivos_que_nao_abrem()
    {
        QTemporaryDir pasta;
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, LerArquivoTexto(pasta.path()));
        QVERIFY_THROWS_EXCEPTION(ErroEntrada, LerArquivoTexto(pasta.filePath("nao-existe.csv")));
    }
};

QTEST_APPLESS_MAIN(TesteLeituraTexto)
#include "teste_leitura_texto.moc"
