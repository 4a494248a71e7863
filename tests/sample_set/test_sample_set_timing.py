"""SolvingTime, SystemTime and MeasuringTime: construction, properties, text, equality, dict and JSON."""

import math

import pytest

import quenlith as ql

EMPTY_SOLVING = "SolvingTime(preprocess=None, solve=None, postprocess=None)"
EMPTY_SYSTEM = (
    "SystemTime(post_problem_and_instance_data=None, request_queue=None, fetch_problem_and_instance_data=None, "
    "fetch_result=None, deserialize_solution=None)"
)


def test_signatures_and_docs():
    assert ql.SolvingTime.__text_signature__ == "(preprocess=None, solve=None, postprocess=None)"
    assert ql.MeasuringTime.__text_signature__ == "(solve=None, system=None, total=None)"
    assert ql.SystemTime.__doc__.startswith("A class for storing time of corvexa running.")
    assert ql.SolvingTime.from_dict.__text_signature__ == "(dict)"
    assert ql.SystemTime.to_json.__doc__.startswith("Serialize the `SystemTime` object into a JSON string.")
    assert ql.MeasuringTime.from_json.__doc__.startswith("Create a `MeasuringTime` object from the JSON string.")


def test_empty_measuring_time():
    m = ql.MeasuringTime()
    assert m.solve == ql.SolvingTime() and m.system == ql.SystemTime() and m.total is None
    assert str(m) == repr(m) == f"MeasuringTime(solve={EMPTY_SOLVING}, system={EMPTY_SYSTEM}, total=None)"
    assert ql.MeasuringTime(solve=None) == m


@pytest.mark.parametrize(
    "value, text, stored",
    [(3, "3", 3.0), (True, "1", 1.0), (2.5, "2.5", 2.5), (1e20, "100000000000000000000", 1e20),
     (1e-7, "0.0000001", 1e-7), (-0.0, "-0", -0.0), (math.inf, "inf", math.inf), (1e16, "10000000000000000", 1e16)],
)
def test_time_values(value, text, stored):
    t = ql.SolvingTime(solve=value)
    assert str(t) == f"SolvingTime(preprocess=None, solve={text}, postprocess=None)"
    assert t.solve == stored and type(t.solve) is float
    assert t.to_dict() == {"preprocess": None, "solve": stored, "postprocess": None}


@pytest.mark.parametrize("cls, name", [(ql.SolvingTime, "solve"), (ql.SystemTime, "fetch_result")])
def test_conversion_errors_name_the_argument(cls, name):
    with pytest.raises(TypeError, match=f"^argument '{name}': must be real number, not str$") as info:
        cls(**{name: "1"})
    assert isinstance(info.value.__cause__, TypeError)
    obj = cls()
    with pytest.raises(TypeError, match=f"^argument '{name}': "):
        setattr(obj, name, "1")
    with pytest.raises(OverflowError):
        cls(**{name: 10**400})


def test_measuring_time_record_arguments():
    with pytest.raises(TypeError, match="^argument 'solve': 'int' object cannot be converted to 'SolvingTime'$"):
        ql.MeasuringTime(solve=1)
    with pytest.raises(TypeError, match="^argument 'system': 'quenlith.SolvingTime' object cannot be converted to 'SystemTime'$"):
        ql.MeasuringTime(system=ql.SolvingTime())
    m = ql.MeasuringTime()
    with pytest.raises(TypeError, match="^argument 'solve': 'NoneType'"):
        m.solve = None


def test_records_are_copied():
    s = ql.SolvingTime(solve=1.0)
    m = ql.MeasuringTime(solve=s)
    s.solve = 2.0
    assert m.solve.solve == 1.0
    got = m.solve
    got.preprocess = 5.0
    assert m.solve.preprocess is None
    m.solve = s
    s.solve = 3.0
    assert m.solve.solve == 2.0


@pytest.mark.parametrize("obj, attr", [(ql.SolvingTime(), "solve"), (ql.MeasuringTime(), "system"), (ql.SystemTime(), "request_queue")])
def test_delete_refused(obj, attr):
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(obj, attr)


def test_equality():
    assert ql.SolvingTime(solve=math.nan) != ql.SolvingTime(solve=math.nan)
    assert ql.SolvingTime(solve=0.0) == ql.SolvingTime(solve=-0.0)
    assert ql.SolvingTime(solve=None) != ql.SolvingTime(solve=0.0)
    assert not (ql.SolvingTime() == ql.SystemTime())
    assert ql.SolvingTime() != 5
    with pytest.raises(TypeError, match="^Comparison '<' not supported for SolvingTime$"):
        ql.SolvingTime() < ql.SolvingTime()
    with pytest.raises(TypeError, match="^Comparison '>=' not supported for MeasuringTime$"):
        ql.MeasuringTime() >= ql.MeasuringTime()
    with pytest.raises(TypeError):
        hash(ql.SystemTime())


@pytest.mark.parametrize(
    "obj, text",
    [
        (ql.SolvingTime(solve=2.0), '{"preprocess":null,"solve":2.0,"postprocess":null}'),
        (ql.SystemTime(), '{"post_problem_and_instance_data":null,"request_queue":null,'
         '"fetch_problem_and_instance_data":null,"fetch_result":null,"deserialize_solution":null}'),
        (ql.MeasuringTime(total=1.5), '{"solve":{"preprocess":null,"solve":null,"postprocess":null},"system":'
         '{"post_problem_and_instance_data":null,"request_queue":null,"fetch_problem_and_instance_data":null,'
         '"fetch_result":null,"deserialize_solution":null},"total":1.5}'),
    ],
)
def test_json_round_trip(obj, text):
    assert obj.to_json() == text
    assert type(obj).from_json(text) == obj


def test_non_finite_survive_dict_but_not_json():
    t = ql.SolvingTime(preprocess=math.inf, solve=math.nan)
    back = ql.SolvingTime.from_dict(t.to_dict())
    assert back.preprocess == math.inf and math.isnan(back.solve)
    back = ql.SolvingTime.from_json(t.to_json())
    assert back.preprocess is None and back.solve is None


def test_from_dict_rules():
    assert ql.SolvingTime.from_dict({"solve": 1, "other": "x"}) == ql.SolvingTime(solve=1.0)
    assert ql.SolvingTime.from_dict({}) == ql.SolvingTime()
    with pytest.raises(TypeError, match="^must be real number, not str$"):
        ql.SolvingTime.from_dict({"solve": "x"})
    with pytest.raises(TypeError, match="^argument 'dict': 'list' object cannot be converted to 'PyDict'$"):
        ql.SolvingTime.from_dict([])
    assert ql.MeasuringTime.from_dict({}) == ql.MeasuringTime()
    with pytest.raises(ValueError, match="^the value of the key 'solve' is not dict$"):
        ql.MeasuringTime.from_dict({"solve": None})
    with pytest.raises(ValueError, match="^the value of the key 'system' is not dict$"):
        ql.MeasuringTime.from_dict({"system": 1})
    m = ql.MeasuringTime(solve=ql.SolvingTime(solve=1.0), total=2.0)
    assert ql.MeasuringTime.from_dict(m.to_dict()) == m


@pytest.mark.parametrize(
    "text, expected",
    [
        ("[1,null,2.5]", ql.SolvingTime(preprocess=1.0, postprocess=2.5)),
        ('{"postprocess":3,"x":{"y":[null]}}', ql.SolvingTime(postprocess=3.0)),
    ],
)
def test_solving_time_json_forms(text, expected):
    assert ql.SolvingTime.from_json(text) == expected


@pytest.mark.parametrize(
    "text, message",
    [
        ("{}", "missing field `solve`"),
        ('{"solve":{}}', "missing field `system`"),
        ('{"solve":null,"system":{}}', "invalid type: null, expected struct PySolvingTime"),
        ("[[null,null,null],[1,2,3,4,5]]", "invalid length 2, expected struct PyMeasuringTime with 3 elements"),
    ],
)
def test_measuring_time_json_errors(text, message):
    with pytest.raises(ValueError, match="^" + message + " at line 1 column"):
        ql.MeasuringTime.from_json(text)


def test_measuring_time_json_total_optional():
    m = ql.MeasuringTime.from_json('{"system":[1,2,3,4,5],"solve":[null,null,null]}')
    assert m.system == ql.SystemTime(1, 2, 3, 4, 5) and m.total is None
