"""One arithmetic operation against the physical limit.

The limit is a minimal C extension, compiled here with the machine's compiler, whose `+` allocates one
tree node (two child pointers and a count) and one Python object, and does nothing else. The bench
prints ns per operation for `x + y`, `x * y`, `x + 1`, `x * 2` on two binary variables and the ratio to
the minimal `+` (goal: at most 2).
"""

import importlib
import pathlib
import subprocess
import sys
import sysconfig
import tempfile
import timeit

import quenlith as ql

MINIMAL = r"""
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdlib.h>

typedef struct node { long refs; struct node* left; struct node* right; } node;

typedef struct { PyObject_HEAD node* n; } Obj;

static void node_release(node* n) {
    while (n && --n->refs == 0) {
        node* l = n->left;
        if (n->right && --n->right->refs == 0) node_release(n->right);
        free(n);
        n = l;
    }
}

static void obj_dealloc(PyObject* self) {
    node_release(((Obj*)self)->n);
    Py_TYPE(self)->tp_free(self);
}

static PyTypeObject ObjType;

static PyObject* obj_add(PyObject* a, PyObject* b) {
    if (Py_TYPE(a) != &ObjType || Py_TYPE(b) != &ObjType) Py_RETURN_NOTIMPLEMENTED;
    node* n = malloc(sizeof(node));
    if (!n) return PyErr_NoMemory();
    n->refs = 1;
    n->left = ((Obj*)a)->n;
    n->right = ((Obj*)b)->n;
    if (n->left) n->left->refs++;
    if (n->right) n->right->refs++;
    Obj* o = (Obj*)ObjType.tp_alloc(&ObjType, 0);
    if (!o) { node_release(n); return NULL; }
    o->n = n;
    return (PyObject*)o;
}

static PyObject* obj_new(PyTypeObject* t, PyObject* args, PyObject* kw) {
    Obj* o = (Obj*)t->tp_alloc(t, 0);
    if (!o) return NULL;
    o->n = calloc(1, sizeof(node));
    if (!o->n) { Py_DECREF(o); return PyErr_NoMemory(); }
    o->n->refs = 1;
    return (PyObject*)o;
}

static PyNumberMethods obj_number = { .nb_add = obj_add };

static PyTypeObject ObjType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "minimal.Obj",
    .tp_basicsize = sizeof(Obj),
    .tp_dealloc = obj_dealloc,
    .tp_as_number = &obj_number,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_new = obj_new,
};

static struct PyModuleDef minimal_module = { PyModuleDef_HEAD_INIT, "minimal", NULL, -1, NULL };

PyMODINIT_FUNC PyInit_minimal(void) {
    if (PyType_Ready(&ObjType) < 0) return NULL;
    PyObject* m = PyModule_Create(&minimal_module);
    if (!m) return NULL;
    Py_INCREF(&ObjType);
    if (PyModule_AddObject(m, "Obj", (PyObject*)&ObjType) < 0) return NULL;
    return m;
}
"""


def build_minimal(folder):
    src = pathlib.Path(folder) / "minimal.c"
    src.write_text(MINIMAL)
    out = pathlib.Path(folder) / ("minimal" + sysconfig.get_config_var("EXT_SUFFIX"))
    cc = (sysconfig.get_config_var("CC") or "cc").split()
    include = sysconfig.get_paths()["include"]
    subprocess.run([*cc, "-O2", "-shared", "-fPIC", f"-I{include}", str(src), "-o", str(out)], check=True)
    sys.path.insert(0, str(folder))
    try:
        return importlib.import_module("minimal")
    finally:
        sys.path.remove(str(folder))


def per_op(stmt, names, number=200_000, repeat=7):
    return min(timeit.repeat(stmt, globals=names, number=number, repeat=repeat)) / number * 1e9


with tempfile.TemporaryDirectory() as folder:
    minimal = build_minimal(folder)
    a, b = minimal.Obj(), minimal.Obj()
    limit = per_op("a + b", {"a": a, "b": b})
    x, y = ql.BinaryVar("x"), ql.BinaryVar("y")
    print(f"{'operation':<10}{'ns/op':>10}{'ratio to the minimal +':>26}")
    print(f"{'minimal +':<10}{limit:>10.1f}{1.0:>26.2f}")
    worst = 0.0
    for stmt in ("x + y", "x * y", "x + 1", "x * 2"):
        t = per_op(stmt, {"x": x, "y": y})
        worst = max(worst, t / limit)
        print(f"{stmt:<10}{t:>10.1f}{t / limit:>26.2f}")
    print(f"worst ratio: {worst:.2f} (goal <= 2)")
sys.stdout.flush()
