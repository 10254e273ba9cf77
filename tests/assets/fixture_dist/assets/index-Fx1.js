import { greet } from "/assets/home-Fx3.js";
document.getElementById("app").textContent = greet("entry");
