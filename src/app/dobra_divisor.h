#pragma once
// Two expanders one above the other in a splitter: folding one gives all its room but its
// header to the other, and opening it again takes back the height it had (as far as the
// other keeps its least height).

class Expansor;
class QSplitter;

void DobrarNoDivisor(QSplitter *divisor, Expansor *superior, Expansor *inferior);
