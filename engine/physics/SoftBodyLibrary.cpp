// Bullet's soft bodies (libBulletSoftBody) serve only the ropes (Rope.cpp), so the library is opened when
// the first rope world is made instead of at every process start: loading it there cost the dynamic
// linker about 1,600 relocations and the process about 0.8 ms before main, in every run of the simulator
// and every command that never makes a rope. The executables do not link it; the entry points the ropes
// call are defined here under the library's own names and go on to the library's definitions.
//
// The names are those of Bullet's C++ ABI (Itanium mangling): a constructor or a member function is a
// function taking the object first, a reference is a pointer. A rope that needs an entry point the list
// does not have fails to link, so the list cannot fall behind Rope.cpp unnoticed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#ifndef MC_BULLET_SOFTBODY_SONAME
#error "MC_BULLET_SOFTBODY_SONAME names the soft-body library to open (set by engine/CMakeLists.txt)"
#endif

namespace engine::soft_body_library {

namespace {

// Opened once, on first use, from any thread; it stays loaded until the process ends. A library that
// cannot be opened ends the process, as a missing one did at start-up when it was linked.
void* Library() {
  static void* const library = [] {
    void* opened = dlopen(MC_BULLET_SOFTBODY_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
      const char* why = dlerror();
      std::fprintf(stderr, "%s could not be loaded: %s\n", MC_BULLET_SOFTBODY_SONAME,
                   why ? why : "unknown error");
      std::abort();
    }
    return opened;
  }();
  return library;
}

template <typename Fn>
Fn Resolve(const char* name) {
  void* found = dlsym(Library(), name);
  if (!found) {
    std::fprintf(stderr, "%s has no %s\n", MC_BULLET_SOFTBODY_SONAME, name);
    std::abort();
  }
  return reinterpret_cast<Fn>(found);
}

}  // namespace

// One entry point: NAME is its mangled name, the function is defined under it and looks the library's
// definition of the same name up once.
#define MC_SOFT_BODY_ENTRY(ret, fn, params, args, name) \
  ret fn params __asm__(name);                          \
  ret fn params {                                       \
    using Fn = ret(*) params;                           \
    static const Fn real = Resolve<Fn>(name);           \
    return real args;                                   \
  }

// btSoftBodyRigidBodyCollisionConfiguration(const btDefaultCollisionConstructionInfo&) and its destructor
MC_SOFT_BODY_ENTRY(void, ConfigurationConstruct, (void* self, const void* info), (self, info),
                   "_ZN41btSoftBodyRigidBodyCollisionConfigurationC1ERK34btDefaultCollisionConstructionInfo")
MC_SOFT_BODY_ENTRY(void, ConfigurationDestroy, (void* self), (self),
                   "_ZN41btSoftBodyRigidBodyCollisionConfigurationD1Ev")
// btSoftRigidDynamicsWorld(btDispatcher*, btBroadphaseInterface*, btConstraintSolver*,
// btCollisionConfiguration*, btSoftBodySolver*), its destructor, addSoftBody and removeSoftBody
MC_SOFT_BODY_ENTRY(
    void, WorldConstruct,
    (void* self, void* dispatcher, void* broadphase, void* solver, void* config, void* softSolver),
    (self, dispatcher, broadphase, solver, config, softSolver),
    "_ZN24btSoftRigidDynamicsWorldC1EP12btDispatcherP21btBroadphaseInterfaceP18btConstraintSolverP2"
    "4btCollisionConfigurationP16btSoftBodySolver")
MC_SOFT_BODY_ENTRY(void, WorldDestroy, (void* self), (self), "_ZN24btSoftRigidDynamicsWorldD1Ev")
MC_SOFT_BODY_ENTRY(void, WorldAddSoftBody, (void* self, void* body, int group, int mask),
                   (self, body, group, mask), "_ZN24btSoftRigidDynamicsWorld11addSoftBodyEP10btSoftBodyii")
MC_SOFT_BODY_ENTRY(void, WorldRemoveSoftBody, (void* self, void* body), (self, body),
                   "_ZN24btSoftRigidDynamicsWorld14removeSoftBodyEP10btSoftBody")
// btSoftBodyHelpers::CreateRope(btSoftBodyWorldInfo&, const btVector3&, const btVector3&, int, int)
MC_SOFT_BODY_ENTRY(void*, HelpersCreateRope,
                   (void* info, const void* from, const void* to, int res, int fixeds),
                   (info, from, to, res, fixeds),
                   "_ZN17btSoftBodyHelpers10CreateRopeER19btSoftBodyWorldInfoRK9btVector3S4_ii")
// btSoftBody::setMass(int, btScalar) and btSoftBody::updateConstants()
MC_SOFT_BODY_ENTRY(void, BodySetMass, (void* self, int node, float mass), (self, node, mass),
                   "_ZN10btSoftBody7setMassEif")
MC_SOFT_BODY_ENTRY(void, BodyUpdateConstants, (void* self), (self), "_ZN10btSoftBody15updateConstantsEv")

#undef MC_SOFT_BODY_ENTRY

}  // namespace engine::soft_body_library
