// SPDX-License-Identifier: MIT
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace corvalen::xmlprops {

// Owners of libxml2 handles; a raw libxml2 pointer never owns anything.
struct DocFree {
  // Frees the nodes still linked into the tree as well, so raw pointers to them dangle afterwards.
  void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};
struct NodeFree {
  // Frees the children too but does not unlink the node: own only one detached from any tree.
  void operator()(xmlNode* node) const noexcept { xmlFreeNode(node); }
};
struct ParserCtxtFree {
  // Leaves the document in myDoc alive; that needs its own DocPtr.
  void operator()(xmlParserCtxt* ctxt) const noexcept { xmlFreeParserCtxt(ctxt); }
};
struct BufferFree {
  void operator()(xmlBuffer* buffer) const noexcept { xmlBufferFree(buffer); }
};

using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
using NodePtr = std::unique_ptr<xmlNode, NodeFree>;
using ParserCtxtPtr = std::unique_ptr<xmlParserCtxt, ParserCtxtFree>;
using BufferPtr = std::unique_ptr<xmlBuffer, BufferFree>;

}  // namespace corvalen::xmlprops
