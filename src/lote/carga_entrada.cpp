#include "lote/carga_entrada.h"

#include "entrada/erro_entrada.h"
#include "nucleo/erro.h"
#include "entrada/formato_entrada.h"
#include "lote/entrada_aninhada.h"
#include "lote/lote_comum.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

bool ResolverEntradaPadrao(QString &arquivo)
{
    if (arquivo != QLatin1String("-"))
        return true;
    static QString lido; // standard input is read once, however many times it is asked for
    if (!lido.isEmpty()) {
        arquivo = lido;
        return true;
    }
    static QTemporaryDir pasta;
    QFile copia(pasta.filePath(QStringLiteral("entrada-padrao")));
    bool ok = pasta.isValid() && copia.open(QIODevice::WriteOnly);
    std::vector<char> bloco(1 << 20);
    while (ok) {
        const std::size_t n = std::fread(bloco.data(), 1, bloco.size(), stdin);
        ok = copia.write(bloco.data(), qint64(n)) == qint64(n);
        if (n < bloco.size()) {
            ok = ok && !std::ferror(stdin);
            break;
        }
    }
    copia.close();
    if (!ok || copia.error() != QFileDevice::NoError) {
        escreverErro(QStringLiteral("Não foi possível ler a entrada padrão."));
        return false;
    }
    lido = arquivo = copia.fileName();
    return true;
}

FormatoEntrada FormatoDoArquivo(const QString &arquivo)
{
    return arquivo == QLatin1String("-") ? FormatoEntrada::Texto : FormatoPorExtensao(arquivo);
}

bool CarregarEntradaLote(GridDados &grade, const QString &arquivo, FormatoEntrada formato,
                         const std::function<void(int porMil)> &progresso, const RegistrosAninhados &registros)
{
    if (registros.ativo())
        return CarregarEntradasAninhadasLote(grade, {arquivo}, formato, registros, progresso);
    QString caminho = arquivo;
    if (!ResolverEntradaPadrao(caminho))
        return false;
    bool preenchida = false;
    const QString falha = FalhaDoPasso([&] {
        const ResultadoCarga resultado = CarregarGradeEntrada(grade, caminho, formato, progresso);
        // What a load left out is told, and the work goes on; an SQL file without inserts
        // fills nothing and ends here.
        for (const QString &aviso : resultado.avisos)
            escreverErro(aviso);
        preenchida = resultado.gradePreenchida;
    });
    if (falha.isNull())
        return preenchida;
    escreverErro(MensagemErroEntrada(formato, falha));
    return false;
}

bool CarregarEntradasAninhadasLote(GridDados &grade, QStringList arquivos, FormatoEntrada formato,
                                   const RegistrosAninhados &registros,
                                   const std::function<void(int porMil)> &progresso)
{
    for (QString &arquivo : arquivos)
        if (!ResolverEntradaPadrao(arquivo))
            return false;
    const QString falha = FalhaDoPasso([&] {
        for (const QString &aviso : CarregarRegistrosAninhados(grade, arquivos, formato, registros, progresso))
            escreverErro(aviso);
    });
    if (falha.isNull())
        return true;
    escreverErro(MensagemErroEntrada(formato, falha));
    return false;
}

int ComandoSobreEntrada(const QStringList &argumentos,
                        const std::function<int(const GridDados &grade, FormatoEntrada formato)> &comando,
                        const AtalhoSemGrade &atalho)
{
    ArgumentosLidos lidos;
    QString motivo;
    if (!LerArgumentos(argumentos, QStringList{QStringLiteral("--formato")} + OpcoesAninhadasComValor(), {}, lidos,
                       motivo))
        return usoErrado(motivo);
    const RegistrosAninhados registros = RegistrosDosArgumentos(lidos);
    if (!registros.ativo() && lidos.valores.contains(QStringLiteral("--levar")))
        return usoErrado("--levar precisa de --registro");
    FormatoEntrada formato = FormatoDoArquivo(lidos.arquivo);
    if (lidos.valores.contains(QStringLiteral("--formato"))) {
        const std::optional<FormatoEntrada> pedido = FormatoEntradaDoCodigo(lidos.valor(QStringLiteral("--formato")));
        if (!pedido)
            return usoErrado("formato desconhecido");
        formato = *pedido;
    }
    if (atalho && !registros.ativo()) {
        QString arquivo = lidos.arquivo;
        if (!ResolverEntradaPadrao(arquivo))
            return 1;
        if (const std::optional<int> status = atalho(arquivo, formato))
            return *status;
    }
    GridDados grade;
    if (!CarregarEntradaLote(grade, lidos.arquivo, formato, {}, registros))
        return 1;
    return comando(grade, formato);
}
