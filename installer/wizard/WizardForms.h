// The installer's windows: the wizard pages with their common frame, the
// notice before the setup, the splash, the background, the please-wait box,
// the error dialog, the folder dialog and the installer's message box.
#pragma once

#include "installer/wizard/ComponentsPage.h"
#include "installer/wizard/ErrorDialog.h"
#include "installer/wizard/FinishPage.h"
#include "installer/wizard/InstallProgressPage.h"
#include "installer/wizard/LicencePages.h"
#include "installer/wizard/MessageBox.h"
#include "installer/wizard/StartWindows.h"
#include "installer/wizard/TargetPage.h"
#include "installer/wizard/WizardPage.h"
