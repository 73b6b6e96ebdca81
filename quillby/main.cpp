#include "quillby/screens/Form3.h"
#include "quillby/toolkit/Application.h"

// Quillby starts with the list screen and ends when the last screen has closed.
int main(int argc, char** argv) {
  quillby::toolkit::Application app(argc, argv);
  quillby::toolkit::New<quillby::Form3>().Show();
  return app.Run();
}
