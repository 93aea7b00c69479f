// The aligned network of an alignment and its GraphML text.
#include "alignment/aligned_network.hpp"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "alignment/conserved_component.hpp"

namespace zelka {

namespace {

// Merges two networks and a vertex mapping into one list of nodes and edges, then writes that list
// as GraphML. Node i is G vertex i for every G vertex, so G's numbers serve directly as node
// positions, while H's numbers go through a lookup table. The text writer takes its labels from
// aligned_network_ids and refers to nodes by position, so the node order must stay fixed once the
// edges exist. Names are looked up by vertex number, so the writer needs the same two graphs the
// network was built from.
std::size_t to_size(int32_t i) { return static_cast<std::size_t>(i); }

// An unordered pair of vertex numbers as one key.
uint64_t pair_key(int32_t a, int32_t b) {
  // The smaller number goes into the low half and the larger into the high half, so (7, 3) and (3,
  // 7) both give 7 * 2^32 + 3. The casts to 32 unsigned bits keep one number from spreading into
  // the other's half.
  const auto lo = static_cast<uint32_t>(a < b ? a : b);
  const auto hi = static_cast<uint32_t>(a < b ? b : a);
  return (static_cast<uint64_t>(hi) << 32) | lo;
}

std::unordered_set<uint64_t> edge_set(const graph& g) {
  std::unordered_set<uint64_t> set;
  set.reserve(to_size(g.edge_count));
  for (const edge& e : g.edges) set.insert(pair_key(e.u, e.v));
  return set;
}

std::vector<int32_t> degrees(const graph& g) {
  std::vector<int32_t> d(to_size(g.vertex_count), 0);
  for (const edge& e : g.edges) {
    ++d[to_size(e.u)];
    ++d[to_size(e.v)];
  }
  return d;
}

// Appends the UTF-8 sequence of code point c.
void put_code_point(std::string& out, uint32_t c) {
  // The lead byte carries the top bits and each following byte six more: U+00E9 gives 0xC0 | 3 and
  // 0x80 | 0x29, that is C3 A9. The range of c is not checked here; xml_text passes a code point
  // that utf8_sequence accepted, or U+FFFD.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the well-formed UTF-8 sequence at text[at] and its length, or length 0.
std::size_t utf8_sequence(std::string_view text, std::size_t at, uint32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(at);
  std::size_t length;
  uint32_t min;
  if (first < 0x80) {
    code = first;
    return 1;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2, code = first & 0x1F, min = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, code = first & 0x0F, min = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, code = first & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop, so that a sequence cut off by the end of the text is not read past it.
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80. Surrogates and
  // values above U+10FFFF also fit the bit patterns but are no characters.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// text as XML character data or attribute value: markup characters escaped, and what XML 1.0
// cannot hold (bytes that are not UTF-8, control characters but tab, U+FFFE and U+FFFF) as U+FFFD.
std::string xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const std::size_t length = utf8_sequence(text, at, code);
    if (length == 0) {
      put_code_point(out, 0xFFFD);
      // Only one byte is skipped, so that decoding resumes at the next possible lead byte. A text
      // ending in the cut sequence E2 82 yields two U+FFFD, one per byte.
      ++at;
      continue;
    }
    at += length;
    switch (code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Line feed and carriage return are replaced too; of the codes below 0x20 only tab passes.
        if ((code < 0x20 && code != '\t') || code == 0xFFFE || code == 0xFFFF) code = 0xFFFD;
        put_code_point(out, code);
    }
  }
  return out;
}

const std::string& name_of(const graph& g, int32_t v) { return g.vertex_by_number[to_size(v)]->name; }

}  // namespace

const char* interaction_kind_name(interaction_kind kind) {
  switch (kind) {
    case interaction_kind::conserved:
      return "conserved";
    case interaction_kind::g_only:
      return "G only";
    default:
      return "H only";
  }
}

aligned_network aligned_network_of(const graph& G, const graph& H, const std::vector<int32_t>& perm) {
  const int32_t n = G.vertex_count;
  aligned_network out;
  // The node of each H vertex: its preimage's, or one of its own after G's.
  std::vector<int32_t> node_of(to_size(H.vertex_count), -1);
  // With three G vertices, five H vertices and perm starting 4, 0, 2, this sets entries 4, 0 and 2
  // to nodes 0, 1 and 2. H vertices 1 and 3 keep -1 and become nodes 3 and 4 in the second node
  // loop.
  for (int32_t g = 0; g < n; ++g) node_of[to_size(perm[to_size(g)])] = g;
  const std::vector<int32_t> g_degrees = degrees(G);
  const std::vector<int32_t> h_degrees = degrees(H);
  out.nodes.reserve(to_size(H.vertex_count));
  for (int32_t g = 0; g < n; ++g) {
    aligned_node node;
    node.g = g;
    node.h = perm[to_size(g)];
    node.g_degree = g_degrees[to_size(g)];
    node.h_degree = h_degrees[to_size(node.h)];
    out.nodes.push_back(node);
  }
  for (int32_t h = 0; h < H.vertex_count; ++h) {
    if (node_of[to_size(h)] >= 0) continue;
    // The size is read before the push, so it is the position the new node is about to take.
    node_of[to_size(h)] = static_cast<int32_t>(out.nodes.size());
    aligned_node node;
    node.h = h;
    node.h_degree = h_degrees[to_size(h)];
    out.nodes.push_back(node);
  }

  // Edges in increasing (u, v) order: the stored edges are in descending order.
  const std::unordered_set<uint64_t> h_edges = edge_set(H);
  std::unordered_set<uint64_t> conserved_images;
  out.edges.reserve(to_size(G.edge_count) + to_size(H.edge_count));
  for (auto it = G.edges.rbegin(); it != G.edges.rend(); ++it) {
    const int32_t hu = perm[to_size(it->u)];
    const int32_t hv = perm[to_size(it->v)];
    const bool conserved = h_edges.count(pair_key(hu, hv)) != 0;
    out.edges.push_back({it->u, it->v, conserved ? interaction_kind::conserved : interaction_kind::g_only});
    if (conserved) {
      // Kept in H numbers, so that the pass over H's edges can leave out those already listed as
      // conserved.
      conserved_images.insert(pair_key(hu, hv));
      ++out.nodes[to_size(it->u)].conserved;
      ++out.nodes[to_size(it->v)].conserved;
    }
  }
  // The endpoints pass through node_of, because H numbers are not node positions.
  for (auto it = H.edges.rbegin(); it != H.edges.rend(); ++it)
    if (conserved_images.count(pair_key(it->u, it->v)) == 0)
      out.edges.push_back({node_of[to_size(it->u)], node_of[to_size(it->v)], interaction_kind::h_only});
  for (const int32_t g : alignment_conserved_component_vertices(G, H, perm)) out.nodes[to_size(g)].in_lccs = true;
  return out;
}

std::string aligned_node_label(const graph& G, const graph& H, const aligned_node& node) {
  if (node.g < 0) return name_of(H, node.h);
  return name_of(H, node.h) + "=" + name_of(G, node.g);
}

std::vector<std::string> aligned_network_ids(const graph& G, const graph& H, const aligned_network& network) {
  std::vector<std::string> ids;
  ids.reserve(network.nodes.size());
  std::unordered_map<std::string, int32_t> seen;
  seen.reserve(network.nodes.size());
  for (const aligned_node& node : network.nodes) {
    std::string id = aligned_node_label(G, H, node);
    // A label met before (names holding "=") gains the first free " #k".
    if (seen.count(id) != 0) {
      // Copied because id is overwritten by each candidate below.
      const std::string label = id;
      // seen holds the last number given out for a label, so a third "A" starts at 3 instead of
      // trying 2 again. If "A #2" is already another node's label, the second "A" moves on to "A
      // #3".
      for (int32_t k = seen[label] + 1;; ++k) {
        id = label + " #" + std::to_string(k);
        if (seen.count(id) == 0) {
          seen[label] = k;
          break;
        }
      }
    }
    // Suffixed ids are recorded as well, so a later label that itself reads "A #2" becomes "A #2
    // #2". The map copies id, which is why the move has to come after this line.
    seen.emplace(id, 1);
    ids.push_back(std::move(id));
  }
  return ids;
}

std::string aligned_network_graphml(const graph& G, const graph& H, const aligned_network& network) {
  const std::vector<std::string> ids = aligned_network_ids(G, H, network);
  std::vector<std::string> xml_ids;
  xml_ids.reserve(ids.size());
  // Escaped once here, because an id is written again for each edge that touches its node.
  for (const std::string& id : ids) xml_ids.push_back(xml_text(id));
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
      "  <key id=\"g_protein\" for=\"node\" attr.name=\"g_protein\" attr.type=\"string\"/>\n"
      "  <key id=\"h_protein\" for=\"node\" attr.name=\"h_protein\" attr.type=\"string\"/>\n"
      "  <key id=\"g_degree\" for=\"node\" attr.name=\"g_degree\" attr.type=\"int\"/>\n"
      "  <key id=\"h_degree\" for=\"node\" attr.name=\"h_degree\" attr.type=\"int\"/>\n"
      "  <key id=\"conserved\" for=\"node\" attr.name=\"conserved\" attr.type=\"int\"/>\n"
      "  <key id=\"in_lccs\" for=\"node\" attr.name=\"in_lccs\" attr.type=\"boolean\"/>\n"
      "  <key id=\"interaction\" for=\"edge\" attr.name=\"interaction\" attr.type=\"string\"/>\n"
      "  <graph id=\"alignment\" edgedefault=\"undirected\">\n";
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    const aligned_node& node = network.nodes[k];
    text += "    <node id=\"" + xml_ids[k] + "\">";
    // An H protein nothing maps onto gets no g_protein element, though its g_degree is still
    // written, as 0.
    if (node.g >= 0) text += "<data key=\"g_protein\">" + xml_text(name_of(G, node.g)) + "</data>";
    text += "<data key=\"h_protein\">" + xml_text(name_of(H, node.h)) + "</data>";
    text += "<data key=\"g_degree\">" + std::to_string(node.g_degree) + "</data>";
    text += "<data key=\"h_degree\">" + std::to_string(node.h_degree) + "</data>";
    text += "<data key=\"conserved\">" + std::to_string(node.conserved) + "</data>";
    text += std::string("<data key=\"in_lccs\">") + (node.in_lccs ? "true" : "false") + "</data></node>\n";
  }
  for (const aligned_edge& e : network.edges) {
    text += "    <edge source=\"" + xml_ids[to_size(e.a)] + "\" target=\"" + xml_ids[to_size(e.b)] +
            "\"><data key=\"interaction\">" + interaction_kind_name(e.kind) + "</data></edge>\n";
  }
  text += "  </graph>\n</graphml>\n";
  return text;
}

}  // namespace zelka
