#include "servidor/verificacao.h"

#include "servidor/armazem.h"

Verificacao VerificarArmazem(const QString &pastaDados, const QString &banco)
{
    try {
        Armazem armazem(pastaDados, banco, Abertura::Verificar);
        const int versao = armazem.versaoEsquema();
        const int atual = Armazem::versaoAtual();
        const QString onde = armazem.descricao();
        if (versao > atual)
            return {false, QStringLiteral("%1: esquema na versão %2, mais nova que a deste programa (%3);"
                                          " atualize o plandora-servidor.")
                               .arg(onde)
                               .arg(versao)
                               .arg(atual)};
        if (versao < atual) {
            const int pendentes = atual - versao;
            return {false, QStringLiteral("%1: esquema na versão %2 de %3; %4 pendente%5, aplicada%5 pelo"
                                          " servidor ao iniciar.")
                               .arg(onde)
                               .arg(versao)
                               .arg(atual)
                               .arg(pendentes == 1 ? QStringLiteral("1 migração")
                                                   : QStringLiteral("%1 migrações").arg(pendentes),
                                    pendentes == 1 ? QString() : QStringLiteral("s"))};
        }
        return {true,
                QStringLiteral("%1: responde; esquema na versão %2, nenhuma migração pendente.").arg(onde).arg(versao)};
    } catch (const std::exception &e) {
        return {false, QString::fromUtf8(e.what())};
    }
}
