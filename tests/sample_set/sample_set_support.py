"""Builders shared by the sample-set tests (imported under a name of its own, so that it never clashes
with another folder's conftest)."""
import quenlith as ql


def make_set(violations=None, objective=None, counts=None, solution=None, metadata=None, **evaluation):
    """A classic sample set with n samples of one sparse variable x (n from the counts)."""
    counts = counts if counts is not None else [1, 1, 1]
    if solution is None:
        solution = {"x": [(([k],), [float(k + 1)], (len(counts),)) for k in range(len(counts))]}
    e = ql.Evaluation(
        energy=[float(k) for k in range(len(counts))],
        objective=objective if objective is not None else [float(k) for k in range(len(counts))],
        constraint_violations=violations if violations is not None else {},
        **evaluation,
    )
    return ql.SampleSet(ql.Record(solution, counts), e, ql.MeasuringTime(total=1.5), metadata)
