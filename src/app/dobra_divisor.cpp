#include "app/dobra_divisor.h"

#include "app/expansor.h"

#include <QSplitter>
#include <algorithm>

namespace {

const char *const kAlturaAberta = "alturaAberta";

// The least height a region takes: its header when folded, its content's minimum when open.
int alturaMinima(const Expansor *e)
{
    return e->expandido() ? std::max(e->minimumSizeHint().height(), e->minimumHeight())
                          : e->minimumSizeHint().height();
}

void redistribuir(QSplitter *divisor, int indice, bool aberto)
{
    auto *e = static_cast<Expansor *>(divisor->widget(indice));
    auto *outro = static_cast<Expansor *>(divisor->widget(1 - indice));
    QList<int> tamanhos = divisor->sizes();
    if (tamanhos.size() != 2)
        return;
    const int total = tamanhos[0] + tamanhos[1];
    if (total <= 0)
        return; // not laid out yet: the splitter shares the room when it first shows
    int altura;
    if (!aberto) {
        e->setProperty(kAlturaAberta, tamanhos[indice]);
        altura = e->minimumSizeHint().height();
    } else if (!outro->expandido()) {
        altura = total - tamanhos[1 - indice]; // the other keeps only its header
    } else {
        const int antes = e->property(kAlturaAberta).toInt();
        altura = antes > 0 ? antes : total / 2;
        altura = std::min(altura, total - alturaMinima(outro));
    }
    altura = std::clamp(altura, 0, total);
    tamanhos[indice] = altura;
    tamanhos[1 - indice] = total - altura;
    divisor->setSizes(tamanhos);
}

} // namespace

void DobrarNoDivisor(QSplitter *divisor, Expansor *superior, Expansor *inferior)
{
    QObject::connect(superior, &Expansor::expandidoAlterado, divisor,
                     [divisor](bool aberto) { redistribuir(divisor, 0, aberto); });
    QObject::connect(inferior, &Expansor::expandidoAlterado, divisor,
                     [divisor](bool aberto) { redistribuir(divisor, 1, aberto); });
}
