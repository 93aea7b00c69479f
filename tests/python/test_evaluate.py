"""zelka.evaluate gives the keys and values that zelka-eval prints."""

import math
import random

import pytest

import zelka

from conftest import run, single

KEYS = ["source_edges", "conserved_edges", "induced_edges", "union_edges", "ec", "ics", "s3", "node_score",
        "node_correctness", "lccs_proteins", "lccs_interactions"]


def eval_output(eval_binary, cwd, G_path, H_path, mapping, similarity=None, scale=None):
    """The key value lines of zelka-eval for mapping, as a dict of their texts."""
    alignment = cwd / "alignment.txt"
    alignment.write_text("".join(f"{g} {h}\n" for g, h in mapping.items()))
    args = ["-G", G_path, "-H", H_path, "-A", str(alignment)]
    args += ["--similarity", similarity] if similarity else []
    args += ["--similarity-scale", scale] if scale else []
    status, out, err = run(eval_binary, args, cwd)
    assert status == 0, err
    return eval_keys(out)


def eval_keys(out):
    """zelka-eval's key value lines as a dict of their texts, keyed in Python's lower case."""
    return {key.lower(): value for key, value in (line.split(" ", 1) for line in out.splitlines())}


def write_similarity(path, scores):
    """A similarity table file of {(g, h): score}."""
    path.write_text("".join(f"{g}\t{h}\t{score!r}\n" for (g, h), score in scores.items()))
    return str(path)


def random_scores(G, H, seed, share=0.3, top=120.0):
    """Scores for about share of the pairs of G and H, as a BLAST table would give them."""
    rng = random.Random(seed)
    return {(g, h): round(rng.uniform(0, top), 1) for g in G.names for h in H.names if rng.random() < share}


def as_printed(results):
    """The results as zelka-eval prints them: counts in decimal, the ratios (double precision
    here) rounded to single precision and printed with %f."""
    return {key: str(value) if isinstance(value, int) else "%f" % single(value) for key, value in results.items()}


def shuffled_mapping(G, H, seed):
    images = list(H.names)
    random.Random(seed).shuffle(images)
    return dict(zip(G.names, images))


@pytest.mark.parametrize("kind", ["true", "shuffled", "half true"])
def test_evaluate_equals_zelka_eval_on_the_example_pair(tmp_path, eval_binary, example_pair, example_networks, kind):
    G, H = example_networks
    mapping = {name: name for name in G.names}  # the example's true alignment: the same names
    if kind != "true":
        mapping = shuffled_mapping(G, H, 3)
    if kind == "half true":
        free = [h for h in H.names if h not in G.names[: len(G) // 2]]
        random.Random(4).shuffle(free)
        mapping = {g: (g if k < len(G) // 2 else free.pop()) for k, g in enumerate(G.names)}
    results = zelka.evaluate(G, H, mapping)
    assert list(results) == KEYS
    assert as_printed(results) == eval_output(eval_binary, tmp_path, *example_pair, mapping)
    if kind == "true":
        assert results["node_correctness"] == 1.0


@pytest.mark.parametrize("scale, top", [("max", 120.0), ("none", 1.0)])
def test_evaluate_with_a_similarity_file_or_dict_equals_zelka_eval_with_similarity(tmp_path, eval_binary, small_pair,
                                                                                   scale, top):
    g_path, h_path, G, H = small_pair
    scores = random_scores(G, H, 9, top=top)
    table = write_similarity(tmp_path / "hits.tsv", scores)
    mapping = shuffled_mapping(G, H, 11)
    expected = eval_output(eval_binary, tmp_path, g_path, h_path, mapping, table, scale)
    assert float(expected["node_score"]) > 0
    assert as_printed(zelka.evaluate(G, H, mapping, similarity=table, similarity_scale=scale)) == expected
    assert as_printed(zelka.evaluate(G, H, mapping, similarity=scores, similarity_scale=scale)) == expected


def test_similarity_pairs_naming_missing_proteins_are_ignored_with_the_readers_note(tmp_path, eval_binary, small_pair):
    g_path, h_path, G, H = small_pair
    scores = {("g0", "h0"): 0.6, ("nobody", "h1"): 1.0, ("g1", "nowhere"): 1.0}
    table = write_similarity(tmp_path / "hits.tsv", scores)
    mapping = {f"g{k}": f"h{k}" for k in range(len(G))}
    with pytest.warns(UserWarning) as from_file:
        results = zelka.evaluate(G, H, mapping, similarity=table)
    alignment = tmp_path / "alignment.txt"
    alignment.write_text("".join(f"{g} {h}\n" for g, h in mapping.items()))
    _, _, err = run(eval_binary, ["-G", g_path, "-H", h_path, "-A", str(alignment), "--similarity", table], tmp_path)
    # zelka-eval writes the readers' announcements on standard error too.
    assert [str(w.message) for w in from_file] == [line for line in err.splitlines() if "missing from G" in line]
    assert "2 pairs name proteins missing from G" in err
    with pytest.warns(UserWarning, match="similarity: 2 pairs name proteins missing"):
        assert zelka.evaluate(G, H, mapping, similarity=scores) == results
    # The one pair kept is the largest score, so it scales to 1.
    assert results["node_score"] == pytest.approx(1 / len(G))


def test_a_similarity_dict_leaves_the_pairs_it_does_not_name_at_zero(small_pair):
    _, _, G, H = small_pair
    mapping = {f"g{k}": f"h{k}" for k in range(len(G))}
    results = zelka.evaluate(G, H, mapping, similarity={("g0", "h0"): 0.6, ("g1", "h2"): 1.0},
                             similarity_scale="none")
    assert results["node_score"] == pytest.approx(0.6 / len(G))


def test_evaluate_takes_any_iterable_of_pairs(example_networks):
    G, H = example_networks
    mapping = shuffled_mapping(G, H, 5)
    assert zelka.evaluate(G, H, list(mapping.items())) == zelka.evaluate(G, H, mapping)


def test_an_alignment_of_a_network_onto_itself_conserves_every_edge(example_networks):
    G, _ = example_networks
    results = zelka.evaluate(G, G, {name: name for name in G.names})
    assert results["conserved_edges"] == results["induced_edges"] == results["union_edges"] == len(G.edges)
    assert results["EC"] == results["ICS"] == results["S3"] == 1.0


def test_evaluate_with_truth_and_go_equals_zelka_eval(tmp_path, eval_binary, small_pair):
    g_path, h_path, G, H = small_pair
    mapping = shuffled_mapping(G, H, 13)
    # The truth of the first 20 G proteins, half of them as the mapping has them.
    rng = random.Random(17)
    truth = {g: (mapping[g] if k % 2 else rng.choice(H.names)) for k, g in enumerate(G.names[:20])}
    truth_file = tmp_path / "truth.tsv"
    truth_file.write_text("".join(f"{g}\t{h}\n" for g, h in truth.items()))
    terms = [f"GO:{k:07d}" for k in range(1, 12)]
    g_go = tmp_path / "g_go.txt"
    g_go.write_text("".join(f"{g} {t} {'IEA' if rng.random() < 0.3 else 'IDA'}\n"
                            for g in G.names for t in rng.sample(terms, 2)))
    h_go = tmp_path / "h_go.txt"
    h_go.write_text("".join(f"{h}\t{t}\n" for h in H.names[::2] for t in rng.sample(terms, 3)))
    alignment = tmp_path / "alignment.txt"
    alignment.write_text("".join(f"{g} {h}\n" for g, h in mapping.items()))
    for no_iea in (False, True):
        args = ["-G", g_path, "-H", h_path, "-A", str(alignment), "--truth", str(truth_file),
                "--go", str(g_go), str(h_go)] + (["--no-iea"] if no_iea else [])
        status, out, err = run(eval_binary, args, tmp_path)
        assert status == 0, err
        expected = eval_keys(out)
        with pytest.warns(UserWarning, match="10 of 30 source network vertices are not in the truth"):
            from_file = zelka.evaluate(G, H, mapping, truth=str(truth_file), go=(g_go, h_go), no_iea=no_iea)
        assert as_printed(from_file) == expected
        assert list(from_file)[-6:] == ["truth_pairs", "truth_correct", "truth_node_correctness",
                                        "go_annotated_pairs", "go_consistency", "go_sharing"]
        with pytest.warns(UserWarning, match="10 of 30 source network vertices are not in the truth"):
            from_dict = zelka.evaluate(G, H, mapping, truth=truth, go=(str(g_go), str(h_go)), no_iea=no_iea)
        assert from_dict == from_file
    assert from_file["truth_pairs"] == 20 and from_file["truth_correct"] >= 10


def test_evaluate_leaves_out_unknown_truth_names_and_counts_any_of_several_partners(tmp_path, eval_binary,
                                                                                     small_pair):
    g_path, h_path, G, H = small_pair
    mapping = {f"g{k}": f"h{k}" for k in range(len(G))}
    # g0 with two partners (its image among them), g1 with one other, lines of unknown proteins.
    truth = {"g0": ["h5", "h0"], "g1": "h7", "nobody": "h0", "g2": ["nowhere"]}
    with pytest.warns(UserWarning) as warned:
        from_dict = zelka.evaluate(G, H, mapping, truth=truth)
    assert [str(w.message) for w in warned] == [
        "truth: 2 pairs name proteins missing from G or H; they are left out.",
        "truth: 1 source network vertex is listed with several partners; it counts as right when mapped onto "
        "any of them.",
        f"truth: {len(G) - 2} of {len(G)} source network vertices are not in the truth; they are not counted."]
    assert (from_dict["truth_pairs"], from_dict["truth_correct"]) == (2, 1)
    # A truth file of the same lines gives what zelka-eval gives.
    truth_file = tmp_path / "orthologs.tsv"
    truth_file.write_text("g0\th5\ng0\th0\ng1\th7\nnobody\th0\ng2\tnowhere\n")
    alignment = tmp_path / "a.txt"
    alignment.write_text("".join(f"{g} {h}\n" for g, h in mapping.items()))
    with pytest.warns(UserWarning, match="2 lines name proteins missing from G"):
        from_file = zelka.evaluate(G, H, mapping, truth=str(truth_file))
    status, out, _ = run(eval_binary, ["-G", g_path, "-H", h_path, "-A", str(alignment), "--truth", str(truth_file)],
                         tmp_path)
    assert status == 0
    assert f"truth_correct {from_file['truth_correct']}\n" in out and from_file["truth_correct"] == 1
    with pytest.raises(ValueError, match="No pair of truth pairs a protein of G with one of H; 1 pair names"):
        zelka.evaluate(G, H, mapping, truth={"nobody": "h0"})


def test_evaluate_refuses_no_iea_without_go(small_pair):
    _, _, G, H = small_pair
    mapping = {f"g{k}": f"h{k}" for k in range(len(G))}
    with pytest.raises(ValueError, match="no_iea needs go"):
        zelka.evaluate(G, H, mapping, no_iea=True)


def test_go_annotations_as_dicts_score_as_the_same_files(tmp_path, small_pair):
    g_path, h_path, G, H = small_pair
    mapping = shuffled_mapping(G, H, 13)
    rng = random.Random(23)
    terms = [f"GO:{k:07d}" for k in range(1, 9)]
    g_terms = {g: set(rng.sample(terms, 2)) for g in G.names[::2]}
    h_terms = {h: set(rng.sample(terms, 3)) for h in H.names[::3]}
    g_terms["not_in_G"] = {"GO:0000001"}  # a proteome-wide dict names more proteins than the network
    g_file, h_file = tmp_path / "g_go.txt", tmp_path / "h_go.txt"
    g_file.write_text("".join(f"{g}\t{t}\n" for g, ts in g_terms.items() for t in sorted(ts)))
    h_file.write_text("".join(f"{h}\t{t}\n" for h, ts in h_terms.items() for t in sorted(ts)))
    from_files = zelka.evaluate(G, H, mapping, go=(g_file, h_file))
    assert from_files["go_annotated_pairs"] > 0
    assert zelka.evaluate(G, H, mapping, go=(g_terms, h_terms)) == from_files
    assert zelka.evaluate(G, H, mapping, go=(g_terms, str(h_file))) == from_files
    # One dict (or file) for both networks: here both sides' proteins in one.
    both = {**g_terms, **h_terms}
    assert zelka.evaluate(G, H, mapping, go=both) == zelka.evaluate(G, H, mapping, go=(both, both))
    # A term given as one str is one term.
    one = {g: next(iter(ts)) for g, ts in g_terms.items()}
    assert zelka.evaluate(G, H, mapping, go=(one, h_terms)) == zelka.evaluate(
        G, H, mapping, go=({g: {t} for g, t in one.items()}, h_terms))


@pytest.mark.parametrize("go, error, words", [
    (({"g0": {"GO:12"}}, {}), ValueError, "Bad GO ID in the G annotations of g0: GO:12"),
    (({"g0": {"GO:0000001"}}, {"h0": 5}), TypeError, ""),
    (({}, {}, {}), ValueError, "go must be a file, a dict or a pair"),
])
def test_bad_go_dicts_are_refused(small_pair, go, error, words):
    _, _, G, H = small_pair
    with pytest.raises(error, match=words):
        zelka.evaluate(G, H, shuffled_mapping(G, H, 1), go=go)


def test_a_go_dict_naming_no_protein_of_its_network_is_noted(small_pair):
    _, _, G, H = small_pair
    with pytest.warns(UserWarning, match="H annotations: no protein of them is a vertex of H."):
        scores = zelka.evaluate(G, H, shuffled_mapping(G, H, 1), go=({"g0": {"GO:0000001"}}, {"x": {"GO:0000001"}}))
    assert scores["go_annotated_pairs"] == 0 and math.isnan(scores["go_consistency"])
