// The anchor of the start-up and memory benchmark: a GLFW window with an OpenGL ES 2
// context that shows one cleared frame, says so, and exits. A window's first frame needs no
// less; it does no more. Usage: bench_first_frame_window WIDTHxHEIGHT
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <cstdio>

int main(int argc, char** argv) {
  int w = 1280, h = 720;
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* win = glfwCreateWindow(w, h, "anchor", nullptr, nullptr);
  if (!win) {
    // As the game does where the X server offers ES contexts only through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    win = glfwCreateWindow(w, h, "anchor", nullptr, nullptr);
  }
  if (!win) return 1;
  glfwMakeContextCurrent(win);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  glfwSwapBuffers(win);
  std::printf("first frame shown\n");
  std::fflush(stdout);
  glfwDestroyWindow(win);
  glfwTerminate();
  return 0;
}
