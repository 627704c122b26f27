#pragma once
class QApplication;
// Fusion with the program's own palette.
void AplicarEstilo(QApplication &aplicacao);
