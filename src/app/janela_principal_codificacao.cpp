// The encoding text files are read in, chosen beside the input buttons, and the question
// before loading a file that does not look like text.

#include "app/janela_principal.h"

#include "app/dialogos.h"
#include "entrada/erro_entrada.h"
#include "entrada/formato_entrada.h"
#include "entrada/leitura_texto.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>

QWidget *TFPrincipal::montarLinhaCodificacao(QWidget *pai)
{
    auto *linha = new QWidget(pai);
    linha->setObjectName(QStringLiteral("LinhaCodificacao"));
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    ComboBoxCodificacao = new QComboBox(linha);
    ComboBoxCodificacao->setObjectName(QStringLiteral("ComboBoxCodificacao"));
    ComboBoxCodificacao->addItems(CodificacoesLeitura());
    auto *rotulo = new QLabel(QStringLiteral("Co&dificação:"), linha);
    rotulo->setBuddy(ComboBoxCodificacao);
    h->addStretch(1);
    h->addWidget(rotulo);
    h->addWidget(ComboBoxCodificacao);
    // Takes effect on the next load: a wrong guess is fixed by choosing and loading again.
    connect(ComboBoxCodificacao, &QComboBox::currentTextChanged, this,
            [](const QString &nome) { DefinirCodificacaoLeitura(nome); });
    DefinirCodificacaoLeitura(ComboBoxCodificacao->currentText());
    return linha;
}

bool TFPrincipal::confirmarSeBinario(FormatoEntrada formato, const QString &arquivo)
{
    if (formato == FormatoEntrada::Excel)
        return true;
    QFile f;
    try {
        AbrirParaLeitura(f, arquivo);
    } catch (const ErroEntrada &) {
        return true; // the load itself says why it cannot read it
    }
    const QByteArray inicio = f.read(qint64(kInicioExaminado));
    if (!PareceBinario(std::string_view(inicio.constData(), std::size_t(inicio.size()))))
        return true;
    bool carregar = false;
    dialogos_.perguntar(QStringLiteral("O arquivo parece não ser texto. Deseja carregá-lo assim mesmo?"),
                        [&carregar](Resposta r) { carregar = r == Resposta::Sim; });
    return carregar;
}
