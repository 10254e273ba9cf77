import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import "./styles.css";

// Mount only into an existing, empty container: anything else means the page is not ours to fill.
const container = document.getElementById("app");
if (container && container.childNodes.length === 0) {
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
