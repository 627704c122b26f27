#pragma once
// After a step that built and dropped large buffers (a load, a run), the memory it freed
// goes back to the system at once, instead of staying with the window while the next step
// (a save, say) takes fresh memory of its own.

void DevolverMemoriaLivre();
