// The step the serialisers of the project file take in their loops (the drawing's layers and
// objects). While a file is saved or read the window side installs the step of its busy bar, which
// moves the bar on and, once Cancel was pressed, throws to end the write or read like a failed one;
// with no step installed a step does nothing.
#pragma once

using utFileProgressStep = void (*)();

void utStepFileProgress();
// Installs the step (null: none) and returns the one it replaces.
utFileProgressStep utSetFileProgressStep(utFileProgressStep step);
