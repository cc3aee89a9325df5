// Any device without a renderer of its own: its state as a table of members.
function flatten(value, prefix, rows) {
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
    for (const [key, inner] of Object.entries(value)) flatten(inner, prefix ? `${prefix}.${key}` : key, rows);
  } else {
    rows.push([prefix, Array.isArray(value) ? value.join(' ') : String(value)]);
  }
  return rows;
}

export const generic = {
  place: 'panel',
  create(container, { kind }) {
    container.classList.add('generic');
    const title = document.createElement('h2');
    title.textContent = kind;
    const table = document.createElement('table');
    container.append(title, table);
    return (state) => {
      table.replaceChildren(
        ...flatten(state, '', []).map(([key, text]) => {
          const row = document.createElement('tr');
          for (const cell of [key, text]) {
            const td = document.createElement('td');
            td.textContent = cell;
            row.append(td);
          }
          return row;
        }),
      );
    };
  },
};
