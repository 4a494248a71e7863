import pytest

from quenlith import _quenlith

FUNCTIONS = [
    "is_linear", "is_quadratic", "is_higher_order", "is_dynamic_degree", "extract_nodes",
    "extract_variables", "is_same", "abs", "ceil", "floor", "log2", "log10", "ln", "min", "max",
    "sum", "prod", "to_protobuf", "from_protobuf", "replace", "concatenate", "load_mps", "load_qplib",
]
CLASSES = [
    "DataType", "NumberLit", "Placeholder", "Range", "Element", "Subscript", "ArrayLength",
    "DummyIndexedVar", "BinaryVar", "IntegerVar", "ContinuousVar", "SemiIntegerVar",
    "SemiContinuousVar", "AbsOp", "CeilOp", "FloorOp", "Log2Op", "Log10Op", "LnOp", "AddOp", "MulOp",
    "ModOp", "MinOp", "MaxOp", "PowOp", "SumOp", "ProdOp", "AndOp", "OrOp", "XorOp", "EqualOp",
    "NotEqualOp", "LessThanOp", "LessThanEqualOp", "GreaterThanOp", "GreaterThanEqualOp", "Problem",
    "ProblemSense", "Constraint", "ConstraintSense", "CustomPenaltyTerm", "Evaluation", "Record",
    "SolvingTime", "SystemTime", "MeasuringTime", "SampleSet",
]
CANONICAL = (
    ["__version__", "ModelingError", "ProtobufSerializationError", "ProtobufDeserializationError"]
    + FUNCTIONS
    + CLASSES
    + ["experimental", "dataset"]
)

SIGNATURES = {
    "NumberLit": "(value)",
    "Placeholder": "(name, *, ndim=0, latex=None, description=None)",
    "Element": "(name, belong_to, *, latex=None, description=None)",
    "ArrayLength": "(array, axis, *, latex=None, description=None)",
    "BinaryVar": "(name, *, shape=None, latex=None, description=None)",
    "IntegerVar": "(name, *, shape=None, lower_bound, upper_bound, latex=None, description=None)",
    "ContinuousVar": "(name, *, shape=None, lower_bound, upper_bound, latex=None, description=None)",
    "SemiIntegerVar": "(name, *, shape=None, lower_bound, upper_bound, latex=None, description=None)",
    "SemiContinuousVar": "(name, *, shape=None, lower_bound, upper_bound, latex=None, description=None)",
    "Problem": "(name, *, sense)",
    "Constraint": "(name, expression, *, forall)",
    "CustomPenaltyTerm": "(name, expression, *, forall)",
    "Evaluation": "(energy=None, objective=None, constraint_violations=None, constraint_forall=None, "
    "constraint_values=None, penalty=None)",
    "Record": "(solution, num_occurrences)",
    "SolvingTime": "(preprocess=None, solve=None, postprocess=None)",
    "SystemTime": "(post_problem_and_instance_data=None, request_queue=None, fetch_problem_and_instance_data=None, "
    "fetch_result=None, deserialize_solution=None)",
    "MeasuringTime": "(solve=None, system=None, total=None)",
    "SampleSet": "(record, evaluation, measuring_time, metadata=None)",
}

FUNCTION_SIGNATURES = {
    "is_linear": "(expr)", "is_quadratic": "(expr)", "is_higher_order": "(expr)",
    "is_dynamic_degree": "(expr)", "extract_nodes": "(obj, class_or_tuple)", "extract_variables": "(obj)",
    "is_same": "(src, dst)", "abs": "(operand)", "ceil": "(operand)", "floor": "(operand)",
    "log2": "(operand)", "log10": "(operand)", "ln": "(operand)", "min": "(*operands)",
    "max": "(*operands)", "sum": "(index, operand)", "prod": "(index, operand)", "to_protobuf": "(obj)",
    "from_protobuf": "(buf)", "replace": "(target, replacer)", "concatenate": "(sample_sets)",
    "load_mps": "(path)", "load_qplib": "(path, load_extra_data=False)",
}

built_classes = [n for n in CLASSES if hasattr(_quenlith, n)]
built_functions = [n for n in FUNCTIONS if hasattr(_quenlith, n)]


def test_all_follows_the_canonical_order():
    names = _quenlith.__all__
    positions = [CANONICAL.index(n) for n in names]
    assert positions == sorted(positions)
    assert set(names) <= set(CANONICAL)


@pytest.mark.parametrize("name", built_classes)
def test_class_identity(name):
    cls = getattr(_quenlith, name)
    assert cls.__module__ == "quenlith"
    assert cls.__name__ == name
    assert cls.__qualname__ == name
    assert cls.__bases__ == (object,)


@pytest.mark.parametrize("name", built_classes)
def test_class_is_final_and_closed(name):
    cls = getattr(_quenlith, name)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    with pytest.raises(TypeError):
        cls.some_new_attribute = 1
    assert cls.__weakrefoffset__ == 0
    assert cls.__dictoffset__ == 0


@pytest.mark.parametrize("name", built_classes)
def test_text_signature_and_constructor(name):
    cls = getattr(_quenlith, name)
    if name in SIGNATURES:
        assert cls.__text_signature__ == SIGNATURES[name]
    else:
        assert cls.__text_signature__ is None
        with pytest.raises(TypeError, match="^No constructor defined$"):
            cls()


@pytest.mark.parametrize("name", built_functions)
def test_function_signature_and_binding(name):
    fn = getattr(_quenlith, name)
    assert fn.__name__ == name
    assert fn.__text_signature__ == FUNCTION_SIGNATURES[name]
    assert fn.__module__ is None
    assert fn.__self__ is None


def test_argument_error_prefix():
    # A conversion TypeError of a named argument gets the argument's name in front of its text.
    with pytest.raises(TypeError) as info:
        _quenlith.abs("not an expression")
    assert str(info.value) == "argument 'operand': failed to convert into expression."


def test_argument_error_prefix_only_for_type_errors():
    # Other exception types pass unchanged: a dummy-indexed variable is refused with ModelingError.
    x = _quenlith.BinaryVar("x", shape=[3])
    with pytest.raises(_quenlith.ModelingError) as info:
        _quenlith.abs(x[:])
    assert not str(info.value).startswith("argument")


@pytest.mark.parametrize("name", ["Placeholder", "BinaryVar", "Element"])
def test_mapping_classes_are_not_sequences(name):
    cls = getattr(_quenlith, name)
    obj = {
        "Placeholder": lambda: cls("p", ndim=1),
        "BinaryVar": lambda: cls("x", shape=[2]),
        "Element": lambda: cls("e", belong_to=_quenlith.Placeholder("q", ndim=2)),
    }[name]()
    assert obj[0] is not None
    with pytest.raises(TypeError):
        iter(obj)
    with pytest.raises(TypeError):
        list(obj)


def test_every_instance_of_a_class_has_the_one_type_object():
    x = _quenlith.BinaryVar("x")
    made_by_getter = (x + 1).terms[0]
    assert type(made_by_getter) is _quenlith.BinaryVar
    assert type(x) is _quenlith.BinaryVar
