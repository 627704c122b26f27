/*
 * Gives the tree views one shared list of eleven icons, all taken from the application style
 * except the leaf, which is drawn as a small green circle on a transparent 16 x 16 pixmap.
 */
#include "app/lista_imagens.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
QIcon desenharFolha()
{
    QPixmap imagem(16, 16);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x2E, 0x6B, 0x30));
    p.setBrush(QColor(0x6C, 0xBF, 0x5A));
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    return QIcon(imagem);
}
} // namespace

const std::vector<QIcon> &ListaImagens()
{
    // Built on the first call and kept after that; the style is read at that moment, so a
    // QApplication must already exist.
    static const std::vector<QIcon> imagens = [] {
        QStyle *estilo = QApplication::style();
        std::vector<QIcon> lista(11, estilo->standardIcon(QStyle::SP_FileIcon));
        lista[0] = estilo->standardIcon(QStyle::SP_DirOpenIcon);
        lista[1] = estilo->standardIcon(QStyle::SP_DirClosedIcon);
        lista[kImagemPasta] = estilo->standardIcon(QStyle::SP_DirIcon);
        lista[kImagemFolha] = desenharFolha();
        return lista;
    }();
    return imagens;
}
