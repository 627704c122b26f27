#pragma once
#include <QString>
#include <stdexcept>

namespace xls {

// Every failure of the workbook reader and writer; what() is a Portuguese message in UTF-8.
class ErroXls : public std::runtime_error {
public:
    explicit ErroXls(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString mensagem() const { return QString::fromUtf8(what()); }
};

} // namespace xls
