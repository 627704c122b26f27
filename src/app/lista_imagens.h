#pragma once
// The pictures of the tree views: index 2 a folder (parent nodes), index 10 a small
// 16 x 16 leaf picture.
#include <QIcon>
#include <vector>

const std::vector<QIcon> &ListaImagens();

constexpr int kImagemPasta = 2;
constexpr int kImagemFolha = 10;
