// SPDX-License-Identifier: GPL-3.0-or-later
// Kayıt Listesi: the class-list window; a list named on the command line is opened.
#include "listwindow/start.h"
#include "ui/application.h"

int main(int argc, char* argv[]) {
  if (!yas::ChooseDisplay("Kayıt Listesi")) return 1;
  yas::Application app(argc, argv);
  yas::InstallQtTranslations(app);
  return yas::listwindow::Run(QCoreApplication::arguments());
}
