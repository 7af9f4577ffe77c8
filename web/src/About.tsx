// Lazily loaded part of the placeholder page, so the build carries more than one script.
import { Calendar } from "lucide-react";

export default function About() {
  return (
    <p>
      <Calendar size={14} /> 0.1.7
    </p>
  );
}
