#pragma once
// Names and descriptions, in Portuguese, that screen readers announce for every control of
// the main window (a fold arrow or a grid has no text of its own to announce).

class TFPrincipal;

void DescreverControles(TFPrincipal &janela);
