"""A small knapsack model, written symbolically and printed as plain text, representation and LaTeX."""

import quenlith as ql

# Instance data is given later: placeholders stand in for it.
v = ql.Placeholder("v", ndim=1, description="value of each item")
w = ql.Placeholder("w", ndim=1, description="weight of each item")
W = ql.Placeholder("W", description="capacity of the knapsack")
N = v.len_at(0, latex="N")

# One binary decision per item, and an index running over the items.
x = ql.BinaryVar("x", shape=[N], description="1 when the item is packed")
i = ql.Element("i", belong_to=N)

objective = ql.sum(i, v[i] * x[i])
capacity = ql.sum(i, w[i] * x[i]) <= W

for title, obj in [("objective", objective), ("capacity", capacity)]:
    print(f"{title}:")
    print("  text :", obj)
    print("  latex:", obj._repr_latex_())
print("repr of x[i]:", repr(x[i]))

# The whole model: a problem grows with `+=` and typesets itself in a notebook.
problem = ql.Problem("knapsack", sense=ql.ProblemSense.MAXIMIZE)
problem += objective
problem += ql.Constraint("capacity", capacity)
print("problem:", problem.constraints)
print("  latex:", problem._repr_latex_())

# Sums fold as they are built: literals are merged and kept last, products keep their coefficient first.
print("folded:", 2 * x[0] + 3 + x[1] * 4 - 1)
